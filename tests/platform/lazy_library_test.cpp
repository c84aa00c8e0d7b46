// Libraries opened on first use: found and bound once, or refused with a
// reason that names what is missing.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/lazy_library.h"

using namespace corvane;

TEST(LazyLibrary, BindsOnceAndSaysWhatIsMissing) {
    using Cosine = double (*)(double);
    Cosine cosine = nullptr;
    int binds = 0;
    LazyLibrary maths("libm.so.6");
    std::string why;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(maths.load(why, [&](LazyLibrary& l) { return ++binds, l.resolve("cos", cosine); })) << why;
    EXPECT_EQ(binds, 1);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    LazyLibrary absent("libcorvane-absent.so.7");
    EXPECT_FALSE(absent.load(why, [](LazyLibrary&) { return true; }));
    EXPECT_NE(why.find("libcorvane-absent.so.7 could not be loaded"), std::string::npos) << why;

    LazyLibrary partial("libm.so.6");
    Cosine none = nullptr;
    EXPECT_FALSE(partial.load(why, [&](LazyLibrary& l) { return l.resolve("no_such_function", none); }));
    EXPECT_EQ(why, "libm.so.6 has no no_such_function");
}

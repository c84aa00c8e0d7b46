// The users file of the metrics endpoint: what a line holds, what the
// parser refuses, and whose password passes.
#include <gtest/gtest.h>

#include <fstream>

#include "metrics/auth_file.h"
#include "support/temp_dir.h"

using namespace corvane;
using namespace corvane::test;

namespace {
// SHA-256 of "password", as `printf password | sha256sum` prints it.
const std::string kPasswordHash = "5e884898da28047151d0e56f8dc6292773603d0d6aabbdd62a11ef721d1542d8";
} // namespace

TEST(MetricsAuthFile, LineHoldsTheUserAndTheHashOfThePassword) {
    EXPECT_EQ(authLine("prometheus", "password"), "prometheus:" + kPasswordHash);
    EXPECT_EQ(authLine("a", ""), "a:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    for (const char* user : {"", "a:b", "#admin", "new\nline"})
        EXPECT_THROW(authLine(user, "x"), std::invalid_argument) << user;
}

TEST(MetricsAuthFile, ChecksOnlyTheListedUsersWithTheirPasswords) {
    TempDir dir;
    std::ofstream(dir / "users") << "# scrapers\n\n" << authLine("prometheus", "s3cret: with colon") << "\n"
                                 << "  other:" << kPasswordHash << "  \r\n";
    const AuthFile file = AuthFile::load((dir / "users").string());
    EXPECT_EQ(file.size(), 2u);
    struct Case {
        std::string user, password;
        bool ok;
    };
    const Case cases[] = {
        {"prometheus", "s3cret: with colon", true}, {"other", "password", true},
        {"prometheus", "s3cret: with colo", false}, {"prometheus", "password", false},
        {"Prometheus", "s3cret: with colon", false}, {"nobody", "password", false},
        {"", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(file.check(c.user, c.password), c.ok) << c.user << " / " << c.password;
}

TEST(MetricsAuthFile, RefusesMalformedFilesNamingTheLine) {
    struct Case {
        std::string text, error;
    };
    const Case cases[] = {
        {"# only a comment\n", "users lists no user"},
        {"alice\n", "users, line 1: expected USER:SHA256HEX"},
        {"\nalice:" + std::string(64, 'A') + "\n", "users, line 2: the password hash must be 64 lowercase hex"},
        {"alice:abc\n", "line 1: the password hash must be 64"},
        {"alice:password\n", "line 1: the password hash must be 64"},
        {":" + kPasswordHash + "\n", "line 1: the user name is empty"},
        {"a:" + kPasswordHash + "\na:" + kPasswordHash + "\n", "line 2: user a is listed twice"},
    };
    for (const Case& c : cases) {
        try {
            AuthFile::parse(c.text, "users");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    try {
        AuthFile::load("/nonexistent/users");
        ADD_FAILURE() << "a missing file was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot read the users file /nonexistent/users: No such file"),
                  std::string::npos)
            << e.what();
    }
}

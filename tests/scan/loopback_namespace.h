#pragma once
// The all-port scan tests sweep every port of 127.0.0.1, so they run in a
// network namespace of their own: only the listeners a test opens answer
// there, whatever else runs on the machine. Entered once, before the first
// test, while the process has a single thread.
namespace corvane::test {

// False when the namespace could not be made (no root or CAP_SYS_ADMIN);
// the tests that need it skip then.
bool inPrivateLoopback();

} // namespace corvane::test

#define REQUIRE_PRIVATE_LOOPBACK()                                                          \
    do {                                                                                    \
        if (!::corvane::test::inPrivateLoopback())                                          \
            GTEST_SKIP() << "needs a network namespace of its own (root or CAP_SYS_ADMIN)"; \
    } while (0)

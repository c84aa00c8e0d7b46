#include <gtest/gtest.h>

#include "platform/prompter.h"
#include "probes/address.h"
#include "support/netns.h"
#include "support/test_doubles.h"

using namespace corvane;

struct AddressCase {
    std::string text;
    bool valid;       // validateAddress
    bool message;     // "IP Error!" shown by validateAddress
};

TEST(ValidateAddress, TableOfCases) {
    const AddressCase cases[] = {
        {"10.0.0.1", true, false},
        {"1.1.1.254", true, false},
        {"0.0.0.0", true, false},
        {"10.0.0.1.", false, true},   // four dots, empty last part
        {"256.1.1.1", false, true},
        {"1.1.1.255", false, true},   // 255 is refused in the last place only
        {"1.1.255.1", true, false},
        {"10.0.x.1", false, true},
        {"10.0.0", false, true},
        {"123", false, true},
        {"", false, false},
        {"   ", false, false},
        {" 10.0.0.1", true, false},   // leading blanks convert
        {"10.0.0.1 ", false, true},   // trailing blanks do not
        {"+1.2.3.4", true, false},    // a sign converts
        {"-1.2.3.4", false, true},
        {"1..2.3", false, true},
    };
    for (const auto& c : cases) {
        RecordingPrompter prompter;
        EXPECT_EQ(validateAddress(c.text, prompter), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(prompter.messages(),
                  c.message ? std::vector<std::string>{"IP Error!"} : std::vector<std::string>{})
            << '"' << c.text << '"';
    }
}

TEST(ResolveAddress, TableOfCases) {
    struct Case { std::string text, result; bool message; };
    const Case cases[] = {
        {"10.0.0.1", "10.0.0.1", false},
        {"10.0.0.255", "10.0.0.255", false},   // through the lookup, never validated
        {"localhost", "127.0.0.1", false},
        {"localhost/a/b", "127.0.0.1/a/b", false},
        {" localhost /index ", "127.0.0.1/index", false},
        {"123", "error", true},                 // digits alone are checked as an address
        {"", "error", false},
        {"127.1", "127.0.0.1", false},          // normalised by the lookup
    };
    for (const auto& c : cases) {
        RecordingPrompter prompter;
        EXPECT_EQ(resolveAddress(c.text, prompter), c.result) << '"' << c.text << '"';
        EXPECT_EQ(prompter.messages().size(), c.message ? 1u : 0u) << '"' << c.text << '"';
    }
}

TEST(ResolveAddress, UnknownNameGivesErrorWithoutAMessage) {
    // Looked up inside a namespace without a route, so no query leaves the machine.
    auto result = test::inNetworkNamespace([] {
        RecordingPrompter prompter;
        std::string r = resolveAddress("no-such-host.invalid", prompter);
        std::string r2 = resolveAddress("12a", prompter); // ends in a letter: a lookup, not a check
        return r + "|" + r2 + "|" + std::to_string(prompter.messages().size());
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(*result, "error|error|0");
}

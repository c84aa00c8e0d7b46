#include <gtest/gtest.h>

#include "probes/address.h"
#include "support/netns.h"
#include "support/test_doubles.h"

using namespace corvane;

struct AddressCase {
    std::string text;
    bool valid;       // an acceptable dotted address
    bool message;     // refused with "IP Error!" (not merely blank)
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
        const HostTextFault fault = checkDottedAddress(c.text);
        EXPECT_EQ(fault == HostTextFault::None, c.valid) << '"' << c.text << '"';
        EXPECT_EQ(fault == HostTextFault::IpError, c.message) << '"' << c.text << '"';
    }
}

TEST(ResolveHost, TableOfCases) {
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
        const HostAddress a = resolveHost(c.text);
        EXPECT_EQ(a.ok() ? a.text : kAddressError, c.result) << '"' << c.text << '"';
        EXPECT_EQ(a.fault == HostTextFault::IpError, c.message) << '"' << c.text << '"';
    }
}

TEST(ResolveHost, UnknownNameIsUnresolvedNotAnIpError) {
    // Looked up inside a namespace without a route, so no query leaves the machine.
    auto result = test::inNetworkNamespace([] {
        const HostAddress r = resolveHost("no-such-host.invalid");
        const HostAddress r2 = resolveHost("12a"); // ends in a letter: a lookup, not a check
        return std::to_string(r.fault == HostTextFault::Unresolved) + "|" +
               std::to_string(r2.fault == HostTextFault::Unresolved) + "|" + r.text + r2.text;
    });
    if (!result) GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(*result, "1|1|");
}

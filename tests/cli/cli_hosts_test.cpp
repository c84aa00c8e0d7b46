// corvane-cli hosts and alert on a real settings store: the window's texts
// for refused adds, disable, a rename that takes the alert settings and the
// stored password along, remove.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "support/cli_runner.h"
#include "monitor/alert_settings.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"
#include "support/netns.h"
#include "support/shell_output.h"

using namespace corvane;
using namespace corvane::test;

namespace {

struct Step {
    std::vector<std::string> args;
    int status;
    std::string err;  // expected standard error, whole
    std::string list; // `hosts list` afterwards, whole
};

TEST(CliHosts, CommandsFollowTheWindowsRules) {
    TempDir dir;
    const std::string thirtyOne(31, 'a');
    const std::vector<Step> steps{
        {{"hosts", "add", "127.0.0.1"}, 0, "", "127.0.0.1                      ping         enabled   -\n"},
        // The window's duplicate check compares trimmed texts.
        {{"hosts", "add", " 127.0.0.1 "}, 1, "Error Record.\n", "127.0.0.1                      ping         enabled   -\n"},
        // Digits only: not an address ("IP Error!"), so nothing is added ("Input error!").
        {{"hosts", "add", "999"}, 1, "IP Error!\nInput error!\n", "127.0.0.1                      ping         enabled   -\n"},
        {{"hosts", "add", "localhost", "--mode", "port:25"}, 0, "",
         "127.0.0.1                      ping         enabled   -\n"
         "localhost                      port:25      enabled   -\n"},
        {{"hosts", "add", "localhost"}, 1, "Error Record.\n",
         "127.0.0.1                      ping         enabled   -\n"
         "localhost                      port:25      enabled   -\n"},
        {{"hosts", "disable", "localhost"}, 0, "",
         "127.0.0.1                      ping         enabled   -\n"
         "localhost                      port:25      disabled  -\n"},
        {{"hosts", "mode", "127.0.0.1", "both:80"}, 0, "",
         "127.0.0.1                      both:80      enabled   -\n"
         "localhost                      port:25      disabled  -\n"},
        {{"hosts", "disable", "10.1.1.1"}, 1, "corvane-cli: 10.1.1.1 is not in the host list\n",
         "127.0.0.1                      both:80      enabled   -\n"
         "localhost                      port:25      disabled  -\n"},
        {{"hosts", "rename", "localhost", "127.0.0.1"}, 1, "Error Record.\n",
         "127.0.0.1                      both:80      enabled   -\n"
         "localhost                      port:25      disabled  -\n"},
        {{"hosts", "remove", "127.0.0.1"}, 0, "", "localhost                      port:25      disabled  -\n"},
        {{"hosts", "enable", "localhost"}, 0, "", "localhost                      port:25      enabled   -\n"},
        {{"hosts", "remove", "127.0.0.1"}, 1, "corvane-cli: 127.0.0.1 is not in the host list\n",
         "localhost                      port:25      enabled   -\n"},
    };
    for (const Step& s : steps) {
        std::string shown;
        for (auto& a : s.args) shown += a + " ";
        const CliResult r = runCli(s.args, isolatedIn(dir.path()));
        EXPECT_EQ(r.status, s.status) << shown << r.err;
        EXPECT_EQ(r.err, s.err) << shown;
        EXPECT_EQ(runCli({"hosts", "list"}, isolatedIn(dir.path())).out, s.list) << shown;
    }
}

TEST(CliHosts, ParentMustBeAHostOfTheListWithoutACycle) {
    TempDir dir;
    for (const char* h : {"127.0.0.1", "127.0.0.2", "127.0.0.3"})
        ASSERT_EQ(runCli({"hosts", "add", h}, isolatedIn(dir.path())).status, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"hosts", "parent", "127.0.0.2", "127.0.0.1"}, 0, ""},
        {{"hosts", "parent", "127.0.0.3", "127.0.0.2"}, 0, ""},
        {{"hosts", "parent", "127.0.0.1", "127.0.0.3"}, 1,
         "corvane-cli: 127.0.0.3 cannot be the parent of 127.0.0.1: 127.0.0.1 is already a parent of 127.0.0.3\n"},
        {{"hosts", "parent", "127.0.0.1", "127.0.0.1"}, 1, "corvane-cli: a host cannot be its own parent\n"},
        {{"hosts", "parent", "127.0.0.1", "10.9.9.9"}, 1, "corvane-cli: 10.9.9.9 is not in the host list\n"},
        {{"hosts", "parent", "10.9.9.9", "127.0.0.1"}, 1, "corvane-cli: 10.9.9.9 is not in the host list\n"},
        {{"hosts", "parent", "127.0.0.3", "none"}, 0, ""},
        // With 127.0.0.3 free of its parent, the cycle is gone.
        {{"hosts", "parent", "127.0.0.1", "127.0.0.3"}, 0, ""},
        {{"hosts", "parent", "127.0.0.1"}, 2, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (auto& a : c.args) shown += a + " ";
        const CliResult r = runCli(c.args, isolatedIn(dir.path()));
        EXPECT_EQ(r.status, c.status) << shown << r.err;
        if (c.status != 2) {
            EXPECT_EQ(r.err, c.err) << shown;
        }
    }
}

TEST(CliHosts, BadArgumentsAreUsageErrors) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases{
        {"hosts"},
        {"hosts", "add"},
        {"hosts", "add", std::string(31, 'a')}, // the add box holds 30 characters
        {"hosts", "add", "127.0.0.1", "--mode", "port:65536"},
        {"hosts", "add", "127.0.0.1", "--mode", "scan:80"},
        {"hosts", "rename", "a", "  "},
        {"hosts", "rename", "a", std::string(5000, 'b')}, // a rename's new text fits the add box too
        {"hosts", "list", "--mode", "ping"},
        {"alert", "127.0.0.1"},
    };
    for (const auto& args : cases) {
        const CliResult r = runCli(args, isolatedIn(dir.path()));
        EXPECT_EQ(r.status, 2) << args.back() << r.err;
        EXPECT_NE(r.err.find("usage: corvane-cli"), std::string::npos) << r.err;
    }
    EXPECT_EQ(runCli({"hosts", "list"}, isolatedIn(dir.path())).out, "");
}

TEST(CliHosts, RenameTakesAlertSettingsAndStoredPasswordAlong) {
    TempDir dir;
    ASSERT_EQ(runCli({"hosts", "add", "127.0.0.1", "--mode", "port:25"}, isolatedIn(dir.path())).status, 0);
    ASSERT_EQ(runCli({"hosts", "disable", "127.0.0.1"}, isolatedIn(dir.path())).status, 0);
    const CliResult set = runCli({"alert", "127.0.0.1", "set", "1", "--threshold", "3", "--smtp-host", "127.0.0.1",
                                  "--smtp-port", "2525", "--security", "starttls", "--user", "ops@corvane.test",
                                  "--subject", "down", "--message", "host down", "--password-file", "-"},
                                 isolatedIn(dir.path(), "s3cret\n"));
    ASSERT_EQ(set.status, 0) << set.err;
    ASSERT_EQ(runCli({"alert", "127.0.0.1", "set", "--recovery-mail", "on", "--min-interval", "15"},
                     isolatedIn(dir.path())).status,
              0);

    const CliResult renamed = runCli({"hosts", "rename", "127.0.0.1", "127.0.0.7"}, isolatedIn(dir.path()));
    ASSERT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_EQ(runCli({"hosts", "list"}, isolatedIn(dir.path())).out,
              "127.0.0.7                      port:25      disabled  mail 1\n");

    // The store as the window reads it: the new name's key, the password behind it.
    SettingsStore store(dir / "settings.db");
    EXPECT_FALSE(store.keyExists(hostAlertKey("127.0.0.1")));
    HostAlertSettings moved(store, "127.0.0.7");
    AlertConfiguration c;
    ASSERT_TRUE(moved.load(1, c));
    EXPECT_EQ(c.password, "s3cret");
    EXPECT_EQ(c.failure, "3");
    EXPECT_EQ(c.smtpPort, "2525");
    EXPECT_EQ(c.security, "starttls");
    EXPECT_EQ(c.sendTo, "ops@corvane.test"); // the user fills Send To, as in the dialog
    EXPECT_TRUE(moved.choices().recoveryMail);
    EXPECT_EQ(moved.choices().minInterval, "15");
    // The password is never in the key itself, nor shown.
    EXPECT_EQ(store.readString(hostAlertKey("127.0.0.7"), "Password_1").find("s3cret"), std::string::npos);
    const CliResult shown = runCli({"alert", "127.0.0.7", "show"}, isolatedIn(dir.path()));
    EXPECT_EQ(shown.out.find("s3cret"), std::string::npos);
    EXPECT_NE(shown.out.find("  password   stored\n"), std::string::npos) << shown.out;

    ASSERT_EQ(runCli({"hosts", "remove", "127.0.0.7"}, isolatedIn(dir.path())).status, 0);
    EXPECT_EQ(runCli({"hosts", "list"}, isolatedIn(dir.path())).out, "");
}

// An address a server would refuse is refused when stored, not at the
// first alert after the login has sent the password.
TEST(CliAlert, AddressAServerWouldRefuseIsNotStored) {
    TempDir dir;
    ASSERT_EQ(runCli({"hosts", "add", "127.0.0.1"}, isolatedIn(dir.path())).status, 0);
    const CliResult r = runCli({"alert", "127.0.0.1", "set", "1", "--threshold", "2", "--smtp-host", "127.0.0.1",
                                "--user", "a@corvane.test", "--to", "x>y@d.test", "--subject", "s", "--message", "m"},
                               isolatedIn(dir.path()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Input error\ncorvane-cli: Send To: the address holds \">\", which no plain address has\n");
    SettingsStore store(dir / "settings.db");
    EXPECT_FALSE(store.keyExists(hostAlertKey("127.0.0.1")));
}

TEST(CliAlert, BlankFieldIsTheDialogsInputErrorAndWritesNothing) {
    TempDir dir;
    ASSERT_EQ(runCli({"hosts", "add", "127.0.0.1"}, isolatedIn(dir.path())).status, 0);
    // The dialog's order: Failure, Smtp Host, Smtp Port, UserID, Send To, Subject, Message.
    const CliResult r = runCli({"alert", "127.0.0.1", "set", "2", "--threshold", "2", "--user", "a@corvane.test",
                                "--subject", "down"},
                               isolatedIn(dir.path()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Input error\ncorvane-cli: --smtp-host is blank\n");
    SettingsStore store(dir / "settings.db");
    EXPECT_FALSE(store.keyExists(hostAlertKey("127.0.0.1")));

    // Both configurations on keep one threshold; clearing both deletes the key.
    for (const char* n : {"1", "2"})
        ASSERT_EQ(runCli({"alert", "127.0.0.1", "set", n, "--threshold", n, "--smtp-host", "127.0.0.1", "--user",
                          "a@corvane.test", "--subject", "s", "--message", "m"},
                         isolatedIn(dir.path())).status, 0);
    EXPECT_EQ(store.readString(hostAlertKey("127.0.0.1"), "Failure_1"), "2");
    EXPECT_EQ(store.readString(hostAlertKey("127.0.0.1"), "Failure_2"), "2");
    ASSERT_EQ(runCli({"alert", "127.0.0.1", "clear", "1"}, isolatedIn(dir.path())).status, 0);
    EXPECT_EQ(store.readString(hostAlertKey("127.0.0.1"), "UserID_1"), "");
    EXPECT_TRUE(store.keyExists(hostAlertKey("127.0.0.1")));
    ASSERT_EQ(runCli({"alert", "127.0.0.1", "clear", "2"}, isolatedIn(dir.path())).status, 0);
    EXPECT_FALSE(store.keyExists(hostAlertKey("127.0.0.1")));
}

} // namespace

namespace {

// Debian's Python reads `text` as one JSON document and prints it back.
std::string pythonReads(const std::filesystem::path& dir, const std::string& text) {
    std::ofstream(dir / "doc.json", std::ios::binary) << text;
    const std::string command = "/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1], "
                                "encoding=\"utf-8\")))' '" + (dir / "doc.json").string() + "' 2>&1";
    return shellOutput(command);
}

TEST(CliHosts, JsonListParsesWhateverTheHostTextHolds) {
    TempDir dir;
    // As an older version or another program may have stored it: quote,
    // tab, a Latin-1 byte, UTF-8.
    SettingsStore(dir / "settings.db").writeValue(hostListKey(), "a\"b\tc\xe9 \xc3\xa9", "");
    const CliResult r = runCli({"hosts", "list", "--json"}, isolatedIn(dir.path()));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(pythonReads(dir.path(), r.out),
              "[{'host': 'a\"b\\tc\xef\xbf\xbd \xc3\xa9', 'mode': 'ping', 'stored_mode': '', 'enabled': True, "
              "'alerts': []}]\n");
}

// A rename's new text passes add's checks; nothing refused reaches the store.
TEST(CliHosts, RenameGetsTheChecksOfAdd) {
    TempDir dir;
    ASSERT_EQ(runCli({"hosts", "add", "127.0.0.1"}, isolatedIn(dir.path())).status, 0);
    ASSERT_EQ(runCli({"hosts", "add", "localhost", "--mode", "port:25"}, isolatedIn(dir.path())).status, 0);
    const std::string list = "127.0.0.1                      ping         enabled   -\n"
                             "localhost                      port:25      enabled   -\n";
    struct Case {
        std::string newText;
        int status;
        std::string err;
    };
    const std::vector<Case> cases{
        {"999", 1, "IP Error!\nInput error!\n"},            // digits only: no address
        {" localhost ", 1, "Error Record.\n"},               // another host's trimmed text
        {std::string(31, 'a'), 2, ""},                       // longer than the add box
        // Texts that resolve nowhere; looked up where no query can leave the machine.
        {"a\nb", 1, "Input error!\n"},
        {"\x1b[31mred", 1, "Input error!\n"},
        {"no-such-host.invalid", 1, "Input error!\n"},
    };
    for (const Case& c : cases) {
        const auto outcome = inNetworkNamespace([&] {
            const CliResult r = runCli({"hosts", "rename", "127.0.0.1", c.newText}, isolatedIn(dir.path()));
            return std::to_string(r.status) + "|" + (c.status == 2 ? "" : r.err);
        });
        if (!outcome) GTEST_SKIP() << "no network namespace (needs root)";
        EXPECT_EQ(*outcome, std::to_string(c.status) + "|" + c.err) << c.newText;
        EXPECT_EQ(runCli({"hosts", "list"}, isolatedIn(dir.path())).out, list) << c.newText;
    }
    // A name that resolves is taken (a renamed host moves to the end).
    const CliResult renamed = runCli({"hosts", "rename", "127.0.0.1", "127.0.0.9"}, isolatedIn(dir.path()));
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_EQ(runCli({"hosts", "list"}, isolatedIn(dir.path())).out,
              "localhost                      port:25      enabled   -\n"
              "127.0.0.9                      ping         enabled   -\n");
}

// Whatever a stored host text holds, it reaches the terminal as one
// escaped field: no line break, no escape sequence, no bidirectional override.
TEST(CliHosts, ListPrintsStoredHostTextsEscaped) {
    TempDir dir;
    {
        SettingsStore store(dir / "settings.db");
        store.writeValue(hostListKey(), "a\nb", "");
        store.writeValue(hostListKey(), "\x1b]0;owned\x07x", "");
        store.writeValue(hostListKey(), "txt\xe2\x80\xae" "exe", "");
    }
    const CliResult r = runCli({"hosts", "list"}, isolatedIn(dir.path()));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected;
    for (const char* shown : {"a\\x0ab", "\\x1b]0;owned\\x07x", "txt\\xe2\\x80\\xaeexe"}) {
        char line[200];
        std::snprintf(line, sizeof line, "%-30s ping         enabled   -\n", shown);
        expected += line;
    }
    EXPECT_EQ(r.out, expected);
    const CliResult missing = runCli({"hosts", "disable", "x\x1b[2J"}, isolatedIn(dir.path()));
    EXPECT_EQ(missing.err, "corvane-cli: x\\x1b[2J is not in the host list\n");
}

} // namespace

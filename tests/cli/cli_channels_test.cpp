// corvane-cli alert's channels beside the mail: threshold, webhook,
// command and notify set, shown and tested from the terminal, on a real
// settings store, a real webhook receiver and a real program; and the
// headless monitor delivering them.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "support/cli_runner.h"
#include "loopback.h"
#include "monitor/alert_channels.h"
#include "monitor/alert_choices.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"
#include "webhook_sink.h"

using namespace corvane;
using namespace corvane::test;

namespace {

TEST(CliChannels, SetShowTestAndSwitchOff) {
    TempDir dir;
    WebhookSink sink;
    ASSERT_TRUE(sink.running());
    ASSERT_EQ(runCli({"hosts", "add", "127.0.0.1"}, isolatedIn(dir.path())).status, 0);
    const auto script = dir / "record.sh";
    std::ofstream(script) << "#!/bin/sh\nenv > \"$1\"\n";
    ::chmod(script.c_str(), 0700);
    const std::string url = "http://127.0.0.1:" + std::to_string(sink.port()) + "/hook";
    ASSERT_EQ(runCli({"alert", "127.0.0.1", "threshold", "2"}, isolatedIn(dir.path())).status, 0);
    ASSERT_EQ(runCli({"alert", "127.0.0.1", "webhook", url, "--format", "slack"}, isolatedIn(dir.path())).status, 0);
    // The program's own options are its arguments, not corvane-cli's.
    ASSERT_EQ(runCli({"alert", "127.0.0.1", "command", script.string(), (dir / "env.txt").string(), "--format"},
                     isolatedIn(dir.path())).status, 0);
    ASSERT_EQ(runCli({"alert", "127.0.0.1", "notify", "on"}, isolatedIn(dir.path())).status, 0);

    const CliResult shown = runCli({"alert", "127.0.0.1", "show"}, isolatedIn(dir.path()));
    EXPECT_NE(shown.out.find("threshold: 2\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("webhook: " + url + " (slack)\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("command: " + script.string() + " " + (dir / "env.txt").string() + " --format\n"),
              std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("notify: on\n"), std::string::npos) << shown.out;
    // Made now: the defaults of the host's choices.
    EXPECT_NE(shown.out.find("recovery mail: on\nminimum interval: 60 minutes\n"), std::string::npos) << shown.out;

    CliResult t = runCli({"alert", "127.0.0.1", "test", "webhook"}, isolatedIn(dir.path()));
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(t.out, "Delivered\n");
    EXPECT_NE(sink.request(1, std::chrono::seconds(20)).find("{\"text\":\"127.0.0.1 is down: test notice ("),
              std::string::npos);
    t = runCli({"alert", "127.0.0.1", "test", "command"}, isolatedIn(dir.path()));
    EXPECT_EQ(t.status, 0) << t.err;
    std::ifstream env(dir / "env.txt");
    const std::string all((std::istreambuf_iterator<char>(env)), {});
    EXPECT_NE(all.find("CORVANE_HOST=127.0.0.1\n"), std::string::npos) << all;

    // Refused: a URL that is not http or https, a format nobody knows.
    EXPECT_EQ(runCli({"alert", "127.0.0.1", "webhook", "file:///etc/passwd"}, isolatedIn(dir.path())).status, 2);
    EXPECT_EQ(runCli({"alert", "127.0.0.1", "webhook", url, "--format", "xml"}, isolatedIn(dir.path())).status, 2);

    for (const char* channel : {"webhook", "command", "notify"})
        ASSERT_EQ(runCli({"alert", "127.0.0.1", channel, "off"}, isolatedIn(dir.path())).status, 0) << channel;
    const CliResult after = runCli({"alert", "127.0.0.1", "show"}, isolatedIn(dir.path()));
    EXPECT_NE(after.out.find("webhook: off\ncommand: off\nnotify: off\n"), std::string::npos) << after.out;
    t = runCli({"alert", "127.0.0.1", "test", "webhook"}, isolatedIn(dir.path()));
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.err, "corvane-cli: the webhook channel of 127.0.0.1 is off\n");
}

// The headless monitor delivers the channels: a failing host's "down"
// reaches the webhook in the documented JSON.
TEST(CliChannels, MonitorDeliversTheWebhook) {
    TempDir dir;
    WebhookSink sink;
    ASSERT_TRUE(sink.running());
    const std::string closed = std::to_string(closedPort());
    ASSERT_EQ(runCli({"hosts", "add", "127.0.0.3", "--mode", "port:" + closed}, isolatedIn(dir.path())).status, 0);
    ASSERT_EQ(runCli({"alert", "127.0.0.3", "threshold", "1"}, isolatedIn(dir.path())).status, 0);
    ASSERT_EQ(runCli({"alert", "127.0.0.3", "webhook", "http://127.0.0.1:" + std::to_string(sink.port()) + "/"},
                     isolatedIn(dir.path())).status, 0);
    const CliResult r = runCli({"monitor", "--passes", "1", "--msec", "0"}, isolatedIn(dir.path()));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string got = sink.request(1, std::chrono::seconds(20));
    EXPECT_NE(got.find("{\"source\":\"corvane\",\"host\":\"127.0.0.3\",\"state\":\"down\",\"reason\":\"port S:" +
                       closed + " closed\",\"time\":\""),
              std::string::npos)
        << got;
    EXPECT_EQ(r.err, "");
}

} // namespace

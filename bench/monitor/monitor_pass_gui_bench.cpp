// A monitor pass through the window (offscreen): HOSTS loopback entries
// (127.0.x.y, ping mode) in the host list, Ping all, and the time from the
// start of one pass to the start of the next, per check. The pauses after
// each check and each tree position are set to nothing, so what is left is
// the probe and what it costs to read the options and the tree and to report.
// The echo alone (one ICMP round trip on loopback) is measured in the same
// run as the peer.
//
//   monitor_pass_gui_bench [HOSTS...]   (default 10 100 1000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "app_context.h"
#include "monitor_bench_seam.h"
#include "ping_frm.h"
#include "ping_page.h"
#include "platform/activity_log.h"
#include "platform/desktop.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "probes/icmp_echo.h"

using namespace corvane;
using Steady = std::chrono::steady_clock;

namespace {

class QuietPrompter : public Prompter {
public:
    void showMessage(const std::string&, const std::string&) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
};

class NoOpener : public Opener {
public:
    bool open(const std::string&) override { return true; }
};

class NoTone : public Tone {
public:
    void beep() override {}
};

std::string hostAddress(int i) { return "127.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1); }

// Microseconds per echo to 127.0.0.1, over `rounds` echoes.
double echoAloneUs(int rounds) {
    std::stop_source never;
    std::string status, size, rtt, ttl;
    const auto start = Steady::now();
    for (int i = 0; i < rounds; ++i) icmpPing("127.0.0.1", 2000, status, size, rtt, ttl, never.get_token());
    return std::chrono::duration<double, std::micro>(Steady::now() - start).count() / rounds;
}

struct PassFigures {
    double usPerCheck = -1;
    int passes = 0;
};

PassFigures measure(int hosts) {
    QTemporaryDir dir;
    qputenv("CORVANE_HOME", dir.path().toUtf8());
    QuietPrompter prompter;
    NoOpener opener;
    NoTone tone;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.db")).toStdString());
    ActivityLog log(dir.filePath(QStringLiteral("ping.log")).toStdString());
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 0; i < hosts; ++i) list.emplace_back(hostAddress(i), "");
    settings.writeValues(hostListKey(), list);

    AppContext context{prompter, opener, tone, settings, log,
                       [](const QString&, const QString&, const QString& initial) { return initial; },
                       dir.filePath(QStringLiteral("help"))};
    auto window = std::make_unique<TPingFrm>(context);
    window->show();
    PingPage* page = window->pingPage();

    // Every pass starts by clearing the monitor list.
    std::vector<Steady::time_point> passStarts;
    QEventLoop loop;
    const int wanted = hosts >= 1000 ? 2 : 4; // pass starts: one to three passes timed
    QObject::connect(page->StatListView->model(), &QAbstractItemModel::modelReset, [&] {
        passStarts.push_back(Steady::now());
        if (static_cast<int>(passStarts.size()) >= wanted) loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);

    MonitorTiming timing;
    timing.startDelay = std::chrono::milliseconds(0);
    timing.positionPause = std::chrono::milliseconds(0);
    timing.echoTimeoutMs = 2000;
    auto run = startMonitorRun(*window, context, timing);
    loop.exec();
    run.reset();

    PassFigures f;
    f.passes = static_cast<int>(passStarts.size()) - 1;
    if (f.passes > 0) {
        const double us = std::chrono::duration<double, std::micro>(passStarts.back() - passStarts.front()).count();
        f.usPerCheck = us / (f.passes * static_cast<double>(hosts));
    }
    window->close();
    return f;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10, 100, 1000};

    const double echo = echoAloneUs(200);
    std::printf("echo alone (127.0.0.1): %.1f us\n", echo);
    std::printf("%8s %8s %14s %16s\n", "hosts", "passes", "us per check", "x echo alone");
    for (int hosts : sizes) {
        const PassFigures f = measure(hosts);
        std::printf("%8d %8d %14.1f %16.1f\n", hosts, f.passes, f.usPerCheck, f.usPerCheck / echo);
        std::fflush(stdout);
    }
    return 0;
}

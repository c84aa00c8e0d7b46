// The full TCP scan of 127.0.0.1 through the window: the All Port Scan page
// under the offscreen platform, from the Start click until the last result
// is on the page, against nmap -sT measured in the same run. A 1 ms timer
// on the window's thread records the longest stall of its event loop while
// the results pour in.
//
// With --host and --window-only it scans another host through the window
// alone (bench/scan/net_scenarios.sh runs it inside its namespaces, for the
// firewalled host) and prints one line: seconds, longest stall, rows.
// --udp makes that the UDP scan instead, whose results can come in a burst
// (a silent port holds the ones after it until its wait is over).
//
//   port_scan_gui_bench [--rounds N] [--host ADDRESS] [--window-only [--udp]]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <condition_variable>
#include <mutex>

#include "bench_timing.h"
#include "engine_timing.h"
#include "all_port_page.h"
#include "app_context.h"
#include "main_window.h"
#include "scan/tcp_port_scan.h"
#include "support/test_doubles.h"

namespace {

using namespace corvane::bench;

struct WindowRun {
    double seconds = -1;
    double longestStallMs = 0;
    double lastHandedOut = -1; // "65535" on the page
    double stallEndedAt = 0;   // when the longest stall ended, from the click
    int rows = 0;
    bool complete = false;
};

// One Start of the TCP (or UDP) scan on the page; returns once the page has settled.
WindowRun scanThroughWindow(corvane::MainWindow& window, const QString& host, bool udp = false) {
    corvane::AllPortPage* page = window.allPortPage();
    page->EdtPortIP->setText(host);
    page->ChkTcpPort->setChecked(!udp);
    page->ChkUdpPort->setChecked(udp);
    QLineEdit* progress = udp ? page->EdtOfUDP : page->EdtOfTCP;

    WindowRun run;
    QEventLoop loop;
    QObject::connect(page, &corvane::AllPortPage::scanSettled, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);

    QElapsedTimer sinceTick;
    qint64 longestNs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    const auto start = Clock::now();
    bool clicked = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (sinceTick.nsecsElapsed() > longestNs) {
            longestNs = sinceTick.nsecsElapsed();
            run.stallEndedAt = seconds(start);
        }
        sinceTick.restart();
        if (clicked && run.lastHandedOut < 0 && progress->text() == QStringLiteral("65535")) run.lastHandedOut = seconds(start);
    });
    tick.start(1);
    sinceTick.start();

    // The click is measured as a stall too: it runs on the window's thread.
    QTimer::singleShot(0, page, [&] {
        page->onAllPortScanPressed();
        clicked = true;
        if (!page->scanActive()) loop.quit();
    });
    loop.exec();
    run.seconds = seconds(start);
    tick.stop();
    run.longestStallMs = static_cast<double>(longestNs) / 1e6;
    if (run.lastHandedOut < 0) run.lastHandedOut = run.seconds; // shown in the last turn
    run.rows = (udp ? page->UdpListView : page->TcpListView)->topLevelItemCount();
    run.complete = progress->text() == QStringLiteral("65535") && !page->scanActive();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    QString host = QStringLiteral("127.0.0.1");
    bool windowOnly = false, udp = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--host") && i + 1 < argc) host = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--window-only")) windowOnly = true;
        else if (!std::strcmp(argv[i], "--udp")) udp = true;
        else {
            std::fprintf(stderr, "usage: port_scan_gui_bench [--rounds N] [--host ADDRESS] [--window-only [--udp]]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("CORVANE_HOME", home.path().toUtf8());
    QApplication app(argc, argv);

    corvane::RecordingPrompter prompter;
    corvane::RecordingOpener opener;
    corvane::CountingTone tone;
    corvane::SettingsStore settings(home.filePath(QStringLiteral("settings.db")).toStdString());
    corvane::ActivityLog log(home.filePath(QStringLiteral("ping.log")).toStdString());
    corvane::AppContext context{prompter, opener, tone, settings, log,
                                [](const QString&, const QString&, const QString& initial) { return initial; },
                                QString()};
    corvane::MainWindow window(context);
    window.show();
    window.allPortPage()->raise(); // the operator watches the page fill

    std::vector<double> windowTimes, stalls, nmapTimes, engineTimes;
    int rows = 0;
    bool complete = true;
    if (windowOnly) {
        for (int r = 0; r < rounds; ++r) {
            const WindowRun run = scanThroughWindow(window, host, udp);
            std::printf("window %.3f s, longest stall %.1f ms (ending at %.3f s), rows %d%s\n", run.seconds,
                        run.longestStallMs, run.stallEndedAt, run.rows, run.complete ? "" : ", incomplete");
            std::fflush(stdout);
            if (!run.complete) return 1;
        }
        return 0;
    }
    for (int r = 0; r < rounds; ++r) {
        const WindowRun run = scanThroughWindow(window, host);
        windowTimes.push_back(run.seconds);
        stalls.push_back(run.longestStallMs);
        rows = run.rows;
        complete = complete && run.complete;
        engineTimes.push_back(engineTcp());
        nmapTimes.push_back(timed({"nmap", "-sT", "-p0-65535", "-n", "-Pn", "127.0.0.1"}));
        std::printf("  round %d: window %.3f s (\"65535\" at %.3f s, stall %.1f ms ending at %.3f s), engine alone %.3f s, nmap %.3f s\n",
                    r + 1, run.seconds, run.lastHandedOut, run.longestStallMs, run.stallEndedAt, engineTimes.back(), nmapTimes.back());
    }

    const double w = median(windowTimes), n = median(nmapTimes);
    const auto [wlo, whi] = std::minmax_element(windowTimes.begin(), windowTimes.end());
    const auto [nlo, nhi] = std::minmax_element(nmapTimes.begin(), nmapTimes.end());
    std::printf("TCP, 65,536 ports of 127.0.0.1 (median of %d rounds)\n", rounds);
    std::printf("  %-44s %6.3f s (%.3f to %.3f)", "window: Start to last result on the page", w, *wlo, *whi);
    if (n > 0) std::printf("   ratio to nmap %.2f", w / n);
    const auto [elo, ehi] = std::minmax_element(engineTimes.begin(), engineTimes.end());
    std::printf("\n  %-44s %6.3f s (%.3f to %.3f)   ratio to nmap %.2f", "engine alone (TcpPortScan)", median(engineTimes),
                *elo, *ehi, n > 0 ? median(engineTimes) / n : -1.0);
    std::printf("\n  %-44s %6.3f s (%.3f to %.3f)\n", "nmap -sT -p0-65535 -n -Pn 127.0.0.1", n, *nlo, *nhi);
    std::printf("  longest event-loop stall during the scan: %.1f ms median, %.1f ms worst\n", median(stalls),
                *std::max_element(stalls.begin(), stalls.end()));
    std::printf("  open ports listed: %d%s\n", rows, complete ? "" : "   (a scan did not complete!)");
    std::printf("  goals: window at most 0.50 of nmap; stall under 50 ms\n");
    return complete ? 0 : 1;
}

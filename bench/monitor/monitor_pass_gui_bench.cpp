// A monitor pass through the window (offscreen): HOSTS loopback entries
// (127.0.x.y, each in port mode "S:<port>" on a listener of its own) in the
// host list, Ping all, and the time from the click until 200 checks have
// written their log line, per check. The pauses after each check and each tree
// position are set to nothing, so what is left is the probe and what it
// costs to read the options and the tree and to report. The probe alone
// (one TCP connect on loopback) is measured in the same run as the peer.
//
//   monitor_pass_gui_bench [HOSTS...]   (default 10 100 1000)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "app_context.h"
#include "monitor_bench_seam.h"
#include "main_window.h"
#include "masked_number_edit.h"
#include "ping_page.h"
#include "platform/activity_log.h"
#include "platform/desktop.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "probes/tcp_probe.h"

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

// One listening socket per host address; every connection is accepted and closed.
class Listeners {
public:
    explicit Listeners(int count) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            ::inet_pton(AF_INET, hostAddress(i).c_str(), &a.sin_addr);
            socklen_t len = sizeof a;
            if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0 ||
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
                std::perror("listener");
                std::exit(1);
            }
            ports_.push_back(ntohs(a.sin_port));
            fds_.push_back(fd);
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.fd = fd;
            ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
        }
        thread_ = std::thread([this] {
            epoll_event events[64];
            while (!done_) {
                const int n = ::epoll_wait(epoll_, events, 64, 50);
                for (int i = 0; i < n; ++i) {
                    int c;
                    while ((c = ::accept4(events[i].data.fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) ::close(c);
                }
            }
        });
    }
    ~Listeners() {
        done_ = true;
        thread_.join();
        for (int fd : fds_) ::close(fd);
        ::close(epoll_);
    }
    int port(int i) const { return ports_[static_cast<size_t>(i)]; }

private:
    int epoll_ = -1;
    std::vector<int> fds_, ports_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Microseconds per connect to the first listener, over `rounds` connects.
double probeAloneUs(const Listeners& listeners, int rounds) {
    const auto start = Steady::now();
    for (int i = 0; i < rounds; ++i) probeTcpPort(static_cast<unsigned>(listeners.port(0)), hostAddress(0));
    return std::chrono::duration<double, std::micro>(Steady::now() - start).count() / rounds;
}

struct PassFigures {
    double usPerCheck = -1;
    int checks = 0;
};

PassFigures measure(int hosts) {
    QTemporaryDir dir;
    qputenv("CORVANE_HOME", dir.path().toUtf8());
    QuietPrompter prompter;
    NoOpener opener;
    NoTone tone;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.db")).toStdString());
    ActivityLog log(dir.filePath(QStringLiteral("ping.log")).toStdString());
    Listeners listeners(hosts);
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 0; i < hosts; ++i) list.emplace_back(hostAddress(i), "S:" + std::to_string(listeners.port(i)));
    settings.writeValues(hostListKey(), list);

    AppContext context{prompter, opener, tone, settings, log,
                       [](const QString&, const QString&, const QString& initial) { return initial; },
                       dir.filePath(QStringLiteral("help"))};
    MonitorTiming timing;
    timing.startDelay = std::chrono::milliseconds(0);
    timing.positionPause = std::chrono::milliseconds(0);
    auto window = makeWindow(context, timing);
    window->show();
    PingPage* page = window->pingPage();
    page->EdtMsec->setText(QStringLiteral("    0")); // no pause after a check

    // Every check writes one line to the activity log.
    const int checks = 200;
    const QString logPath = dir.filePath(QStringLiteral("ping.log"));
    std::optional<Steady::time_point> firstPass, last;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly)) return;
        if (file.readAll().count('\n') >= checks) {
            last = Steady::now();
            loop.quit();
        }
    });
    poll.start(2);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);

    firstPass = Steady::now();
    auto run = startMonitorRun(*window);
    loop.exec();
    run.reset();

    PassFigures f;
    if (firstPass && last) {
        f.checks = checks;
        f.usPerCheck = std::chrono::duration<double, std::micro>(*last - *firstPass).count() / checks;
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

    double probe = 0;
    {
        Listeners one(1);
        probe = probeAloneUs(one, 2000);
    }
    std::printf("probe alone (TCP connect, loopback): %.1f us\n", probe);
    std::fflush(stdout);
    std::printf("%8s %8s %14s %16s\n", "hosts", "checks", "us per check", "x probe alone");
    for (int hosts : sizes) {
        const PassFigures f = measure(hosts);
        std::printf("%8d %8d %14.1f %16.1f\n", hosts, f.checks, f.usPerCheck, f.usPerCheck / probe);
        std::fflush(stdout);
    }
    return 0;
}

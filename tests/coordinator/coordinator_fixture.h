#pragma once
// A coordinator on a temporary settings store, with the test's thread as
// its front end: reports wait in the outlet until the test drains them.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "coordinator/coordinator.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"
#include "support/test_doubles.h"
#include "support/eventually.h"

namespace corvane::test {

struct Fixture {
    TempDir dir;
    SettingsStore settings{dir / "settings.db"};
    CountingTone tone;
    std::vector<Report> shown;
    std::unique_ptr<Coordinator> jobs;
    explicit Fixture(std::vector<std::pair<std::string, std::string>> hosts = {}) {
        using namespace std::chrono_literals;
        if (!hosts.empty()) settings.writeValues(hostListKey(), hosts);
        MonitorTiming timing;
        timing.startDelay = 0ms;
        timing.positionPause = 5ms;
        timing.echoTimeoutMs = 500;
        jobs = std::make_unique<Coordinator>(CoordinatorServices{
            RealClock::instance(), tone, ActivityLog(dir / "ping.log"), &settings, nullptr, nullptr, timing});
        jobs->outlet().attach([this](const std::vector<Report>& r) { shown.insert(shown.end(), r.begin(), r.end()); },
                              [] {});
        jobs->loadHosts();
        PingOptions o;
        o.msec = "0";
        jobs->setPingOptions(o);
    }
    void drain() {
        while (jobs->outlet().drain()) {
        }
    }
    bool live(MonitorControl::Live want) {
        const auto l = jobs->monitorLive();
        return l.pingers == want.pingers && l.runners == want.runners && l.watchdogs == want.watchdogs;
    }
    // The single-port memo lines shown so far, oldest first.
    std::vector<std::string> memo() const {
        std::vector<std::string> out;
        for (const Report& r : shown)
            if (auto* line = std::get_if<event::SinglePortLine>(&r.event)) out.push_back(line->text);
        return out;
    }
};

} // namespace corvane::test

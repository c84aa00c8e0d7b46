#include "single_port_job.h"

#include "scan/single_port_run.h"

namespace corvane {

SinglePortJob::SinglePortJob(Outlet& outlet, std::chrono::milliseconds connectTimeout)
    : outlet_(outlet), client_(*this, connectTimeout) {}

SinglePortJob::~SinglePortJob() { endRun(); }

void SinglePortJob::setPortBox(const std::string& text) {
    std::lock_guard lock(boxMutex_);
    portBox_ = text;
}

void SinglePortJob::endRun() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
    watching_ = false;
    while (outlet_.drain()) {
    }
    gate_.advance();
}

void SinglePortJob::connect(const std::string& hostText, SystemTime now, const NameLookup* lookedUp) {
    endRun();
    client_.connect(hostText, now, lookedUp);
    reportState();
    if (client_.waitingFor() == SinglePortClient::Wait::None) return;
    watching_ = true;
    // The worker owns the client until it is joined.
    worker_ = std::jthread([this](std::stop_token stop) {
        runSinglePortClient(client_, stop, [this] { reportState(); });
        watching_ = false;
        // The connection's course is over until the next Connect: said
        // even without a new state, so a front end waiting for it hears.
        post(event::SinglePortState{client_.state()});
    });
}

void SinglePortJob::insertLine(const std::string& text) {
    // Each line carries the state the client is in once it has said it, so
    // a front end's idea of the connection never runs ahead of its memo.
    reported_ = client_.state();
    post(event::SinglePortLine{text, reported_});
}

void SinglePortJob::reportState() {
    if (client_.state() == reported_) return;
    reported_ = client_.state();
    post(event::SinglePortState{reported_});
}

std::string SinglePortJob::portText() const {
    std::lock_guard lock(boxMutex_);
    return portBox_;
}

void SinglePortJob::setPortText(const std::string& text) {
    setPortBox(text);
    // Posted outside the lock: on the front end's thread the box changes
    // at once, and its change comes back through setPortBox.
    post(event::SinglePortBox{text});
}

} // namespace corvane

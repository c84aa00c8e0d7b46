#pragma once
// The Single Port Scan page's connection as a job. Connect starts the
// client on the caller's thread (the banner, the port box rewritten, an
// open connection closed, the host looked up, the connect begun), so what
// it shows is there when the command returns; a worker then moves the
// client on as its socket and deadline come due. Every memo line and the
// port box's new text go out through the outlet tagged with the job's run.
// A stop cuts the worker's wait short at once.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "coordinator/outlet.h"
#include "monitor/run_gate.h"
#include "probes/tcp_probe.h"
#include "scan/single_port_client.h"

namespace corvane {

class SinglePortJob final : private SinglePortView {
public:
    explicit SinglePortJob(Outlet& outlet, std::chrono::milliseconds connectTimeout = kConnectTimeout);
    // Ends the worker; the client closes its socket without a line.
    ~SinglePortJob() override;
    SinglePortJob(const SinglePortJob&) = delete;
    SinglePortJob& operator=(const SinglePortJob&) = delete;

    // What the port box shows now: the front end writes it whenever the box
    // changes, and the client reads it for every line about the port.
    void setPortBox(const std::string& text);

    // Connect, once the host text has been checked: ends the running
    // connection's run, then starts the client's connect and, when it
    // waits for the peer, the worker.
    // `lookedUp`: the host text's addresses, when already looked up.
    void connect(const std::string& hostText, SystemTime now, const NameLookup* lookedUp = nullptr);

    // Asks the worker to stop; returns at once.
    void requestStop() { worker_.request_stop(); }
    // Ends the run: the worker stops and is joined, what it said up to
    // then is handed over, and the run moves on, so nothing of it can
    // follow. The memo thus shows the old connection's course up to the
    // Connect, as it happened, and nothing of it after the new banner. An
    // open connection stays open, for the next Connect to close with its
    // "Disconnected". On the front end's thread.
    void endRun();

    Epoch current() const { return gate_.current(); }
    // A worker is moving a connection on.
    bool watching() const { return watching_.load(); }

private:
    // SinglePortView, on the thread that drives the client.
    void insertLine(const std::string& text) override;
    std::string portText() const override;
    void setPortText(const std::string& text) override;

    // Reports the client's state when no line has carried it yet.
    void reportState();
    void post(Event event) { outlet_.post({Job::SinglePort, gate_.current()}, std::move(event)); }

    Outlet& outlet_;
    RunGate gate_;
    mutable std::mutex boxMutex_;
    std::string portBox_;
    SinglePortClient client_;
    // The last state reported; belongs to the thread driving the client.
    SinglePortClient::State reported_ = SinglePortClient::State::Inactive;
    std::atomic<bool> watching_{false};
    std::jthread worker_;
};

} // namespace corvane

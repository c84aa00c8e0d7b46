#include "service_scan.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <unistd.h>

#include "platform/desktop.h"
#include "service_prober.h"
#include "service_range.h"

namespace corvane {

namespace {

// The log, written piece by piece with no buffer of our own, so the file
// shows the scan's progress as it goes.
class ServiceLog {
public:
    explicit ServiceLog(const std::filesystem::path& path) {
        // A fresh file each scan; O_EXCL after the unlink never writes through
        // a link someone put in its place.
        ::unlink(path.c_str());
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    ~ServiceLog() { close(); }
    bool isOpen() const { return fd_ >= 0; }
    bool failed() const { return failed_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // False once a write has failed; nothing more is written then.
    bool write(std::string_view piece) {
        while (!failed_ && !piece.empty()) {
            ssize_t n = ::write(fd_, piece.data(), piece.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) failed_ = true;
            else piece.remove_prefix(static_cast<size_t>(n));
        }
        return !failed_;
    }
    bool endLine() { return write("\r\n"); }

private:
    int fd_ = -1;
    bool failed_ = false;
};

bool portNumber(const std::string& text, unsigned& port) {
    int value = 0;
    if (!boxNumber(text, value)) return false;
    port = static_cast<unsigned>(value);
    return true;
}

} // namespace

ServiceScanEnd runServiceScan(const ServiceScanJob& job, ServiceScanSink& sink, Opener* opener,
                              std::stop_token stop) {
    const ServiceScanRange& range = job.range;
    const ServiceLists& services = job.services;
    sink.setRowCount(range.gridRows());

    ServiceLog log(job.logPath);
    if (!log.isOpen()) return ServiceScanEnd::LogNotCreated;

    auto finish = [&](ServiceScanEnd end) {
        log.close();
        if (opener) opener->open(job.logPath.string());
        return end;
    };
    auto failedOr = [&](ServiceScanEnd end) { return finish(log.failed() ? ServiceScanEnd::LogWriteFailed : end); };

    bool ok = log.write("From:" + range.address(range.firstD) + "  To:" + range.address(range.lastD)) &&
              log.endLine() && log.write("-,");
    for (size_t k = 0; ok && k < services.names.size(); ++k) ok = log.write(services.names[k] + ",");
    if (!ok) return failedOr(ServiceScanEnd::LogWriteFailed);

    // Every pair is probed ahead, many at once; the results are taken here
    // in the scan's own order, so the grid and the log read as one probe at
    // a time.
    std::vector<std::string> addresses;
    for (int d = range.firstD; d <= range.lastD; ++d) addresses.push_back(range.address(d));
    std::vector<std::optional<unsigned>> ports;
    for (size_t k = 0; k < services.names.size(); ++k) {
        unsigned port = 0;
        ports.push_back(k < services.ports.size() && portNumber(services.ports[k], port) ? std::optional(port)
                                                                                          : std::nullopt);
    }
    ServiceProber prober(addresses, ports, job.connectTimeout, stop);

    int row = 1;
    for (int d = range.firstD; d <= range.lastD; ++d, ++row) {
        const std::string& address = addresses[static_cast<size_t>(row - 1)];
        if (!log.endLine() || !log.write(address + ",")) return failedOr(ServiceScanEnd::LogWriteFailed);
        sink.setCell(row, 0, address);
        if (stop.stop_requested()) return finish(ServiceScanEnd::Stopped);
        for (size_t k = 0; k < services.names.size(); ++k) {
            // A result not yet in when the stop came proves nothing either way.
            const std::optional<int> result = prober.result(static_cast<size_t>(row - 1), k);
            if (!result) return finish(ServiceScanEnd::Stopped);
            const int code = *result;
            const bool open = code == kProbeOpen;
            if (code == kProbeNoSocket) sink.probeNotMade();
            sink.setCell(row, static_cast<int>(k) + 1, open ? services.names[k] : "-");
            if (!log.write(open ? "Y," : "N,")) return failedOr(ServiceScanEnd::LogWriteFailed);
            if (stop.stop_requested()) return finish(ServiceScanEnd::Stopped);
        }
    }
    sink.scanCompleted();
    (void)(log.endLine() && log.write("End.") && log.endLine());
    return failedOr(ServiceScanEnd::Completed);
}

void ServiceScanRunner::start(ServiceScanJob job) {
    std::lock_guard control(controlMutex_);
    if (thread_.joinable()) {
        stop();
        thread_.join();
    }
    std::stop_source source;
    {
        std::lock_guard lock(stopMutex_);
        stopSource_ = source;
    }
    running_ = true;
    thread_ = std::thread([this, job = std::move(job), stop = source.get_token()] {
        ServiceScanEnd end = ServiceScanEnd::Stopped;
        try {
            end = runServiceScan(job, sink_, opener_, stop);
        } catch (...) {
            // A failure of the scan ends the scan; nothing leaves the thread.
        }
        lastEnd_ = end;
        running_ = false;
        sink_.scanEnded(end);
    });
}

void ServiceScanRunner::stop() {
    std::lock_guard lock(stopMutex_);
    if (stopSource_.stop_possible()) stopSource_.request_stop();
}

bool ServiceScanRunner::stopRequested() const {
    std::lock_guard lock(stopMutex_);
    return stopSource_.stop_requested();
}

void ServiceScanRunner::stopAndJoin() {
    std::lock_guard control(controlMutex_);
    if (thread_.joinable()) {
        stop();
        thread_.join();
    }
}

void ServiceScanRunner::wait() {
    std::lock_guard control(controlMutex_);
    if (thread_.joinable()) thread_.join();
}

} // namespace corvane

#pragma once
// The activity log "ping.log": one CRLF line per call, appended under the
// process-wide log lock, the file opened and closed for every line.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace corvane {

inline constexpr std::uintmax_t kActivityLogLimit = 52'428'800; // 0x3200000

class ActivityLog {
public:
    explicit ActivityLog(std::filesystem::path file = "ping.log")
        : file_(std::move(file)), failures_(std::make_shared<Failures>()) {}

    // Appends `line` and CRLF. Throws std::system_error when the write
    // fails, after the file is closed and the lock released; the failure
    // is counted first, so a caller that goes on can still be told.
    void write(const std::string& line) const;

    const std::filesystem::path& file() const { return file_; }

    // Lines that could not be written, by this log and its copies, and why the last one failed.
    std::uint64_t failedLines() const;
    std::string lastError() const;

    // The one lock that serialises appends to every activity log of the process.
    static std::mutex& lock();

private:
    struct Failures {
        std::mutex mutex;
        std::uint64_t count = 0;
        std::string lastError;
    };
    std::filesystem::path file_;
    std::shared_ptr<Failures> failures_;
};

// Start-up check: deletes `file` when it is larger than `limit` bytes.
// Returns true when it deleted it. Throws std::system_error when the size
// cannot be read.
bool removeOversizedLog(const std::filesystem::path& file = "ping.log",
                        std::uintmax_t limit = kActivityLogLimit);

} // namespace corvane

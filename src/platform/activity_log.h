#pragma once
// The activity log "ping.log": one CRLF line per call, appended under the
// process-wide log lock, the file opened and closed for every line.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace corvane {

inline constexpr std::uintmax_t kActivityLogLimit = 52'428'800; // 0x3200000

class ActivityLog {
public:
    explicit ActivityLog(std::filesystem::path file = "ping.log") : file_(std::move(file)) {}

    // Appends `line` and CRLF. Throws std::system_error when the write
    // fails, after the file is closed and the lock released.
    void write(const std::string& line) const;

    const std::filesystem::path& file() const { return file_; }

    // The one lock that serialises appends to every activity log of the process.
    static std::mutex& lock();

private:
    std::filesystem::path file_;
};

// Start-up check: deletes `file` when it is larger than `limit` bytes.
// Returns true when it deleted it. Throws std::system_error when the size
// cannot be read.
bool removeOversizedLog(const std::filesystem::path& file = "ping.log",
                        std::uintmax_t limit = kActivityLogLimit);

} // namespace corvane

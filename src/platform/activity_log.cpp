#include "activity_log.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

#include "safe_file.h"

namespace corvane {

std::mutex& ActivityLog::lock() {
    static std::mutex m;
    return m;
}

void ActivityLog::write(const std::string& line) const {
    std::string record = line + "\r\n";
    int error = 0;
    {
        std::lock_guard guard(lock());
        // Never through a link planted in the working folder, never into
        // a file that is not our own.
        int fd = openOwnFileForAppend(file_, error);
        if (fd >= 0) {
            const char* p = record.data();
            size_t left = record.size();
            while (left > 0) {
                ssize_t n = ::write(fd, p, left);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    error = errno;
                    break;
                }
                p += n;
                left -= static_cast<size_t>(n);
            }
            if (::close(fd) != 0 && error == 0) error = errno;
        }
    }
    if (error) {
        std::system_error failure(error, ownFileCategory(), file_.filename().string() + " write");
        {
            std::lock_guard guard(failures_->mutex);
            ++failures_->count;
            failures_->lastError = failure.code().message();
        }
        throw failure;
    }
}

std::uint64_t ActivityLog::failedLines() const {
    std::lock_guard guard(failures_->mutex);
    return failures_->count;
}

std::string ActivityLog::lastError() const {
    std::lock_guard guard(failures_->mutex);
    return failures_->lastError;
}

bool removeOversizedLog(const std::filesystem::path& file, std::uintmax_t limit) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) throw std::system_error(ec, "ping.log size");
    if (size <= limit) return false;
    std::filesystem::remove(file, ec);
    return !ec;
}

} // namespace corvane

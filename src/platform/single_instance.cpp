#include "single_instance.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {
std::filesystem::path lockDir() {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) return run;
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec) / ("corvane-" + std::to_string(::getuid()));
    ::mkdir(dir.c_str(), 0700);
    return dir;
}
} // namespace

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquire(const std::string& name) {
    auto file = lockDir() / (name + ".lock");
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(-1));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(fd));
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace corvane

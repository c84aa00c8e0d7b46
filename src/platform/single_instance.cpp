#include "single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace corvane {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

[[noreturn]] void refuse(const std::string& what, const std::filesystem::path& path, const std::string& why) {
    throw InstanceLockError("the instance lock " + what + " " + path.string() + " " + why + "; not started");
}

std::string systemText(int error) { return std::string(": ") + std::strerror(error); }

struct LockDir {
    std::filesystem::path path;
    Fd fd;
};

// The folder the lock file goes in, opened. The runtime folder is the
// session's own; the fallback in the shared temp directory is one we made
// ourselves, or someone else could hold our lock or swap the lock file.
LockDir openLockDir() {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        LockDir dir{run, Fd(::open(run, O_RDONLY | O_DIRECTORY | O_CLOEXEC))};
        if (dir.fd.get() < 0) refuse("folder", run, "cannot be opened" + systemText(errno));
        return dir;
    }
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    const auto path = temp / ("corvane-" + std::to_string(::geteuid()));
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        refuse("folder", path, "cannot be made" + systemText(errno));
    LockDir dir{path, Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))};
    if (dir.fd.get() < 0) {
        if (errno == ELOOP || errno == ENOTDIR) refuse("folder", path, "is a link or not a folder");
        refuse("folder", path, "cannot be opened" + systemText(errno));
    }
    struct stat st {};
    if (::fstat(dir.fd.get(), &st) != 0) refuse("folder", path, "cannot be read" + systemText(errno));
    if (st.st_uid != ::geteuid()) refuse("folder", path, "belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH)) refuse("folder", path, "can be written by others");
    return dir;
}

} // namespace

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquire(const std::string& name) {
    const LockDir dir = openLockDir();
    const std::string file = name + ".lock";
    const std::filesystem::path path = dir.path / file;
    Fd fd(::openat(dir.fd.get(), file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        if (errno == ELOOP) refuse("file", path, "is a link");
        refuse("file", path, "cannot be opened" + systemText(errno));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) refuse("file", path, "is not a plain file");
    if (st.st_uid != ::geteuid()) refuse("file", path, "belongs to another user");
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return nullptr;
        refuse("file", path, "cannot be locked" + systemText(errno));
    }
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(fd.release()));
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace corvane

#pragma once
// One running instance per user: an flock on a lock file named after the
// instance name, under $XDG_RUNTIME_DIR (or a private folder in the temp
// directory). The lock lives as long as the object.
#include <memory>
#include <string>

namespace corvane {

class SingleInstanceLock {
public:
    // Null when another process holds the lock already.
    static std::unique_ptr<SingleInstanceLock> acquire(const std::string& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

private:
    explicit SingleInstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace corvane

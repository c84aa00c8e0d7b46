#pragma once
// One running instance per user: an flock on a lock file named after the
// instance name, under $XDG_RUNTIME_DIR, or else in a folder of our own in
// the temp directory ("corvane-<uid>", mode 0700). The lock lives as long
// as the object.
#include <memory>
#include <stdexcept>
#include <string>

namespace corvane {

// The lock could not be taken safely: the fallback folder belongs to
// another user, others can write to it, it or the lock file is a link, or
// the lock file cannot be opened. what() says which, for the operator.
class InstanceLockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SingleInstanceLock {
public:
    // Null when another process holds the lock already; throws
    // InstanceLockError when the lock cannot be taken safely.
    static std::unique_ptr<SingleInstanceLock> acquire(const std::string& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

private:
    explicit SingleInstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace corvane

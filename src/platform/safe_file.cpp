#include "safe_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// A plain file of ours with this one name, else the refusal's errno.
int checkOwnFile(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return ENODEV;
    if (st.st_uid != ::geteuid()) return kOtherUsersFile;
    if (st.st_nlink != 1) return EMLINK;
    return 0;
}

// O_NONBLOCK: a pipe planted in the file's place must not hang the open;
// the check refuses it, and a plain file ignores the flag.
int openChecked(const std::filesystem::path& path, int flags, int& error) {
    int fd = ::open(path.c_str(), flags | O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    error = checkOwnFile(fd);
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

class OwnFileCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "own file"; }
    std::string message(int error) const override {
        switch (error) {
        case ELOOP: return "the file is a symbolic link";
        case kOtherUsersFile: return "the file belongs to another user";
        case EMLINK: return "the file has another name (a hard link)";
        case ENODEV: return "not a plain file";
        default: return std::strerror(error);
        }
    }
};

} // namespace

int openOwnFileForAppend(const std::filesystem::path& path, int& error) {
    return openChecked(path, O_APPEND | O_CREAT, error);
}

int createOwnFile(const std::filesystem::path& path, int& error) {
    ::unlink(path.c_str());
    return openChecked(path, O_CREAT | O_EXCL, error);
}

const std::error_category& ownFileCategory() {
    static const OwnFileCategory category;
    return category;
}

} // namespace corvane

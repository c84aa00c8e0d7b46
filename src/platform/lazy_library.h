#pragma once
// A shared library opened the first time a feature needs it rather than
// when the program starts, and never closed. Libraries that only alerts
// or the password vault use (libcurl, GIO, libsecret and what they bring)
// were most of the start's loading time. Only their headers are used at
// build time; the functions come through typed pointers.
#include <mutex>
#include <string>

namespace corvane {

class LazyLibrary {
public:
    // `soname`: the name the distribution's package installs, such as "libcurl.so.4".
    explicit LazyLibrary(const char* soname) : soname_(soname) {}

    // Opens the library and fills the pointers with `bind` (a call of
    // resolve per function), once for the process. False, with the reason
    // in `why`, when the library or one of its functions is missing.
    template <typename Bind>
    bool load(std::string& why, Bind bind) {
        std::call_once(once_, [&] {
            ok_ = openHandle() && bind(*this);
        });
        if (!ok_) why = why_;
        return ok_;
    }

    // For `bind`: looks up one function by name.
    template <typename Function>
    bool resolve(const char* name, Function& into) {
        into = reinterpret_cast<Function>(symbol(name));
        return into != nullptr;
    }

private:
    bool openHandle();
    void* symbol(const char* name);

    const char* soname_;
    void* handle_ = nullptr;
    std::once_flag once_;
    bool ok_ = false;
    std::string why_;
};

} // namespace corvane

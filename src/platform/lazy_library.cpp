#include "lazy_library.h"

#include <dlfcn.h>

namespace corvane {

bool LazyLibrary::openHandle() {
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        why_ = std::string(soname_) + " could not be loaded: " + (e ? e : "unknown error");
    }
    return handle_ != nullptr;
}

void* LazyLibrary::symbol(const char* name) {
    void* found = dlsym(handle_, name);
    if (!found) why_ = std::string(soname_) + " has no " + name;
    return found;
}

} // namespace corvane

#include "secret_library.h"

#include <string>

#include "lazy_library.h"

namespace corvane {

const SecretLibrary* SecretLibrary::get() {
    static SecretLibrary s{};
    static LazyLibrary library("libsecret-1.so.0");
    std::string why;
    const bool ok = library.load(why, [](LazyLibrary& l) {
        return l.resolve("secret_password_store_sync", s.storeSync) &&
               l.resolve("secret_password_lookup_sync", s.lookupSync) &&
               l.resolve("secret_password_clear_sync", s.clearSync) &&
               l.resolve("secret_password_free", s.passwordFree) &&
               l.resolve("secret_service_get_sync", s.serviceGetSync) &&
               l.resolve("g_object_unref", s.objectUnref); // GObject's, through libsecret
    });
    return ok ? &s : nullptr;
}

} // namespace corvane

#pragma once
// The libsecret functions the password vault uses, from the library opened
// the first time a password is stored or looked up.
#include <libsecret/secret.h>

namespace corvane {

struct SecretLibrary {
    decltype(&secret_password_store_sync) storeSync;
    decltype(&secret_password_lookup_sync) lookupSync;
    decltype(&secret_password_clear_sync) clearSync;
    decltype(&secret_password_free) passwordFree;
    decltype(&secret_service_get_sync) serviceGetSync;
    decltype(&g_object_unref) objectUnref;

    // Null when the library cannot be opened: no Secret Service then.
    static const SecretLibrary* get();
};

} // namespace corvane

#include "microhttpd_library.h"

#include "platform/lazy_library.h"

namespace corvane {

const MicrohttpdLibrary* MicrohttpdLibrary::get(std::string& why) {
    static MicrohttpdLibrary m{};
    // The soname of Debian's libmicrohttpd12.
    static LazyLibrary library("libmicrohttpd.so.12");
    const bool ok = library.load(why, [](LazyLibrary& l) {
        return l.resolve("MHD_start_daemon", m.startDaemon) && l.resolve("MHD_stop_daemon", m.stopDaemon) &&
               l.resolve("MHD_is_feature_supported", m.isFeatureSupported) &&
               l.resolve("MHD_create_response_from_buffer", m.createResponseFromBuffer) &&
               l.resolve("MHD_add_response_header", m.addResponseHeader) &&
               l.resolve("MHD_queue_response", m.queueResponse) &&
               l.resolve("MHD_destroy_response", m.destroyResponse) &&
               l.resolve("MHD_basic_auth_get_username_password", m.basicAuthGetUsernamePassword) &&
               l.resolve("MHD_queue_basic_auth_fail_response", m.queueBasicAuthFailResponse) &&
               l.resolve("MHD_free", m.free);
    });
    return ok ? &m : nullptr;
}

} // namespace corvane

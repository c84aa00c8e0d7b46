#pragma once
// The GNU libmicrohttpd functions the metrics endpoint uses, from the
// library opened when the endpoint starts: a monitor without one never
// loads it (nor GnuTLS behind it).
#include <microhttpd.h>
#include <string>

namespace corvane {

struct MicrohttpdLibrary {
    decltype(&MHD_start_daemon) startDaemon;
    decltype(&MHD_stop_daemon) stopDaemon;
    decltype(&MHD_is_feature_supported) isFeatureSupported;
    decltype(&MHD_create_response_from_buffer) createResponseFromBuffer;
    decltype(&MHD_add_response_header) addResponseHeader;
    decltype(&MHD_queue_response) queueResponse;
    decltype(&MHD_destroy_response) destroyResponse;
    decltype(&MHD_basic_auth_get_username_password) basicAuthGetUsernamePassword;
    decltype(&MHD_queue_basic_auth_fail_response) queueBasicAuthFailResponse;
    decltype(&MHD_free) free;

    // The library, opened once for the process; null when it cannot be,
    // with the reason in `why`.
    static const MicrohttpdLibrary* get(std::string& why);
};

} // namespace corvane

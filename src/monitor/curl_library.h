#pragma once
// The libcurl functions the webhooks use, from the library opened when the
// first webhook goes out (with TLS, HTTP/2, SSH, LDAP and Kerberos behind
// it, it was the largest single cost of a start).
#include <curl/curl.h>
#include <string>

namespace corvane {

struct CurlLibrary {
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;

    // The library, opened and set up (curl_global_init) once for the
    // process; null when it cannot be, with the reason in `why`.
    static const CurlLibrary* get(std::string& why);
};

} // namespace corvane

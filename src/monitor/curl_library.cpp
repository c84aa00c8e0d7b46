#include "curl_library.h"

#include "platform/lazy_library.h"

namespace corvane {

const CurlLibrary* CurlLibrary::get(std::string& why) {
    static CurlLibrary c{};
    // The soname of Debian's libcurl4 (and of its GnuTLS twin).
    static LazyLibrary library("libcurl.so.4");
    const bool ok = library.load(why, [](LazyLibrary& l) {
        decltype(&curl_global_init) globalInit = nullptr;
        return l.resolve("curl_global_init", globalInit) && l.resolve("curl_easy_init", c.easyInit) &&
               l.resolve("curl_easy_setopt", c.easySetopt) && l.resolve("curl_easy_perform", c.easyPerform) &&
               l.resolve("curl_easy_getinfo", c.easyGetinfo) && l.resolve("curl_easy_cleanup", c.easyCleanup) &&
               l.resolve("curl_easy_strerror", c.easyStrerror) && l.resolve("curl_slist_append", c.slistAppend) &&
               l.resolve("curl_slist_free_all", c.slistFreeAll) &&
               // Global set-up once, before any thread uses it.
               globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return ok ? &c : nullptr;
}

} // namespace corvane

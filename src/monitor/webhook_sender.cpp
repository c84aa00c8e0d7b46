#include "webhook_sender.h"

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "curl_library.h"
#include "platform/json_text.h"

namespace corvane {

namespace {

std::string sentence(const AlertNotice& n) {
    return n.host + (n.state == AlertNotice::State::Down ? " is down: " : " is up again: ") + n.reason;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

int progress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0; // non-zero aborts
}

ChannelResult attempt(const CurlLibrary& lib, const std::string& url, const WebhookBody& body,
                      std::stop_token& stop, std::chrono::milliseconds deadline) {
    CURL* curl = lib.easyInit();
    if (!curl) return ChannelResult::failed("libcurl could not start");
    curl_slist* headers = lib.slistAppend(nullptr, ("Content-Type: " + body.contentType).c_str());
    for (const std::string& h : body.headers) headers = lib.slistAppend(headers, h.c_str());
    char error[CURL_ERROR_SIZE] = {};
    lib.easySetopt(curl, CURLOPT_URL, url.c_str());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easySetopt(curl, CURLOPT_POST, 1L);
    lib.easySetopt(curl, CURLOPT_POSTFIELDS, body.body.c_str());
    lib.easySetopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.body.size()));
    lib.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    lib.easySetopt(curl, CURLOPT_USERAGENT, "corvane");
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(deadline.count()));
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The trust store of the mail sessions: OpenSSL's defaults, moved by
    // SSL_CERT_FILE and SSL_CERT_DIR as there.
    if (const char* file = std::getenv("SSL_CERT_FILE")) lib.easySetopt(curl, CURLOPT_CAINFO, file);
    if (const char* dir = std::getenv("SSL_CERT_DIR")) lib.easySetopt(curl, CURLOPT_CAPATH, dir);
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, discard);
    lib.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    lib.easySetopt(curl, CURLOPT_XFERINFODATA, &stop);
    lib.easySetopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode code = lib.easyPerform(curl);
    long status = 0;
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib.slistFreeAll(headers);
    lib.easyCleanup(curl);
    if (stop.stop_requested()) return {ChannelResult::Stopped, {}};
    if (code != CURLE_OK) return ChannelResult::failed(error[0] ? error : lib.easyStrerror(code));
    if (status < 200 || status > 299) return ChannelResult::failed("the server answered HTTP " + std::to_string(status));
    return {};
}

} // namespace

std::string isoTime(SystemTime when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

WebhookBody webhookBody(const AlertNotice& n, WebhookFormat format) {
    const bool down = n.state == AlertNotice::State::Down;
    switch (format) {
    case WebhookFormat::Ntfy:
        return {"text/plain; charset=utf-8", sentence(n),
                {"Title: Corvane: " + n.host + (down ? " down" : " up"), std::string("Priority: ") + (down ? "urgent" : "default"),
                 std::string("Tags: ") + (down ? "warning" : "white_check_mark")}};
    case WebhookFormat::Slack:
        return {"application/json", "{\"text\":" + jsonString(sentence(n) + " (" + isoTime(n.when) + ")") + "}", {}};
    default:
        return {"application/json",
                "{\"source\":\"corvane\",\"host\":" + jsonString(n.host) + ",\"state\":\"" + stateName(n.state) +
                    "\",\"reason\":" + jsonString(n.reason) + ",\"time\":\"" + isoTime(n.when) + "\"}",
                {}};
    }
}

ChannelResult postWebhook(const std::string& url, WebhookFormat format, const AlertNotice& notice,
                          std::stop_token stop, std::chrono::milliseconds attemptDeadline) {
    std::string why;
    const CurlLibrary* lib = CurlLibrary::get(why);
    if (!lib) return ChannelResult::failed(why);
    const WebhookBody body = webhookBody(notice, format);
    ChannelResult first = attempt(*lib, url, body, stop, attemptDeadline);
    if (first.kind != ChannelResult::Failed) return first;
    // One retry, a second later, unless the run stops meanwhile.
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    if (cv.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; }) || stop.stop_requested())
        return {ChannelResult::Stopped, {}};
    ChannelResult second = attempt(*lib, url, body, stop, attemptDeadline);
    if (second.kind == ChannelResult::Failed) second.reason += " (tried twice)";
    return second;
}

} // namespace corvane

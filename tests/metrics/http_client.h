#pragma once
// A plain HTTP(S) client for the endpoint tests, through libcurl: what
// came back, or why nothing did. Never goes through a proxy.
#include <map>
#include <string>
#include <utility>

namespace corvane::test {

struct HttpRequest {
    HttpRequest(std::string url, std::string method = "GET", std::string user = {}, std::string password = {},
                std::string caFile = {})
        : url(std::move(url)), method(std::move(method)), user(std::move(user)), password(std::move(password)),
          caFile(std::move(caFile)) {}

    std::string url;
    std::string method;             // GET, HEAD, POST or any other verb
    std::string user, password;     // basic auth when `user` is set
    std::string caFile;             // the only CA an https:// URL is checked against
};

struct HttpReply {
    long status = 0;                         // 0 when no answer came
    std::string error;                       // libcurl's reason when no answer came
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;

    std::string header(const std::string& lowerName) const {
        const auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

HttpReply httpFetch(const HttpRequest& request);

} // namespace corvane::test

#pragma once
// One check as the history keeps it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Stored as small numbers; the names are what exports show.
enum class RecordMode : int { Ping = 0, Port = 1, PingOrPort = 2 };

std::string_view recordModeName(RecordMode mode); // "ping", "port", "ping+port"

struct CheckRecord {
    std::int64_t atMs = 0;   // milliseconds since 1970-01-01 UTC
    std::string host;        // the host text as the check used it
    RecordMode mode = RecordMode::Ping;
    int port = 0;            // 0 for a plain echo
    bool success = false;
    std::optional<std::int64_t> rttUs; // round trip or connect time, microseconds
    std::optional<int> ttl;
    bool operator==(const CheckRecord&) const = default;
};

} // namespace corvane

#pragma once
// Times as the history's export and command line write and read them.
#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

// ISO 8601 in UTC with milliseconds: "2026-12-13T01:30:00.250Z".
std::string isoUtc(std::int64_t ms);

// Reads an ISO 8601 time: "YYYY-MM-DD", "YYYY-MM-DDTHH:MM", "…:SS" or
// "…:SS.fff" (a blank may stand for the "T"), followed by "Z" for UTC,
// by an offset "+HH:MM" / "-HH:MM" / "+HHMM", or by nothing for the local
// time zone. A date alone is its first moment. Nullopt for anything else.
std::optional<std::int64_t> parseIsoTime(const std::string& text);

} // namespace corvane

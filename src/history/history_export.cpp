#include "history_export.h"

#include <cstdio>

#include "history/time_text.h"
#include "platform/json_text.h"

namespace corvane {

std::string_view recordModeName(RecordMode mode) {
    switch (mode) {
    case RecordMode::Port: return "port";
    case RecordMode::PingOrPort: return "ping+port";
    case RecordMode::Ping: break;
    }
    return "ping";
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

namespace {
std::string optionalText(const std::optional<int>& v, const char* none) {
    return v ? std::to_string(*v) : std::string(none);
}

// Microseconds as milliseconds with three decimals: "0.123".
std::string millisecondsText(const std::optional<std::int64_t>& us, const char* none) {
    if (!us) return none;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(*us / 1000),
                  static_cast<long long>(*us % 1000));
    return text;
}
} // namespace

CheckExportWriter::CheckExportWriter(std::ostream& out, ExportFormat format) : out_(out), format_(format) {
    if (format_ == ExportFormat::Csv) out_ << "time,host,mode,port,success,rtt_ms,ttl\n";
    else out_ << "[";
}

void CheckExportWriter::add(const CheckRecord& r) {
    const std::optional<int> port = r.mode == RecordMode::Ping ? std::nullopt : std::optional<int>(r.port);
    if (format_ == ExportFormat::Csv) {
        out_ << isoUtc(r.atMs) << ',' << csvField(r.host) << ',' << recordModeName(r.mode) << ','
             << optionalText(port, "") << ',' << (r.success ? '1' : '0') << ',' << millisecondsText(r.rttUs, "") << ','
             << optionalText(r.ttl, "") << '\n';
    } else {
        out_ << (count_ ? ",\n" : "\n") << "{\"time\":\"" << isoUtc(r.atMs) << "\",\"host\":" << jsonString(r.host)
             << ",\"mode\":\"" << recordModeName(r.mode) << "\",\"port\":" << optionalText(port, "null")
             << ",\"success\":" << (r.success ? "true" : "false") << ",\"rtt_ms\":" << millisecondsText(r.rttUs, "null")
             << ",\"ttl\":" << optionalText(r.ttl, "null") << '}';
    }
    ++count_;
}

void CheckExportWriter::finish() {
    if (format_ == ExportFormat::Json) out_ << (count_ ? "\n]\n" : "]\n");
    out_.flush();
}

std::int64_t exportChecks(HistoryReader& reader, const std::string& host, std::int64_t fromMs, std::int64_t toMs,
                          ExportFormat format, std::ostream& out, const std::function<bool()>& keepGoing) {
    CheckExportWriter writer(out, format);
    reader.forEachCheck(host, fromMs, toMs, [&](const CheckRecord& r) {
        writer.add(r);
        if (keepGoing && writer.count() % 4096 == 0 && !keepGoing()) return false;
        return static_cast<bool>(out);
    });
    writer.finish();
    return writer.count();
}

} // namespace corvane

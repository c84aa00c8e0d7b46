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
} // namespace

CheckExportWriter::CheckExportWriter(std::ostream& out, ExportFormat format) : out_(out), format_(format) {
    if (format_ == ExportFormat::Csv) out_ << "time,host,mode,port,success,rtt_ms,ttl\n";
    else out_ << "[";
}

void CheckExportWriter::add(const CheckRecord& r) {
    const std::optional<int> port = r.mode == RecordMode::Ping ? std::nullopt : std::optional<int>(r.port);
    if (format_ == ExportFormat::Csv) {
        out_ << isoUtc(r.atMs) << ',' << csvField(r.host) << ',' << recordModeName(r.mode) << ','
             << optionalText(port, "") << ',' << (r.success ? '1' : '0') << ',' << optionalText(r.rttMs, "") << ','
             << optionalText(r.ttl, "") << '\n';
    } else {
        out_ << (count_ ? ",\n" : "\n") << "{\"time\":\"" << isoUtc(r.atMs) << "\",\"host\":" << jsonString(r.host)
             << ",\"mode\":\"" << recordModeName(r.mode) << "\",\"port\":" << optionalText(port, "null")
             << ",\"success\":" << (r.success ? "true" : "false") << ",\"rtt_ms\":" << optionalText(r.rttMs, "null")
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

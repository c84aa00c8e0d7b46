#include "alert_channels.h"

#include "monitor/alert_validation.h"
#include "platform/settings_store.h"

namespace corvane {

namespace {
constexpr char kSeparator = '\x1f';
} // namespace

std::optional<WebhookFormat> parseWebhookFormat(const std::string& name) {
    if (name.empty() || name == "json") return WebhookFormat::Json;
    if (name == "ntfy") return WebhookFormat::Ntfy;
    if (name == "slack") return WebhookFormat::Slack;
    return std::nullopt;
}

const char* webhookFormatName(WebhookFormat f) {
    switch (f) {
    case WebhookFormat::Ntfy: return "ntfy";
    case WebhookFormat::Slack: return "slack";
    default: return "json";
    }
}

HostChannels loadChannels(SettingsStore& store, const std::string& host) {
    const SettingsKey key = hostAlertKey(host);
    HostChannels c;
    c.webhook = store.readString(key, kWebhookValue);
    c.webhookFormat = parseWebhookFormat(store.readString(key, kWebhookFormatValue)).value_or(WebhookFormat::Json);
    const std::string command = store.readString(key, kCommandValue);
    if (!command.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t end = command.find(kSeparator, start);
            c.command.push_back(command.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    c.notify = store.readString(key, kNotifyValue) == "1";
    return c;
}

void saveChannels(SettingsStore& store, const std::string& host, const HostChannels& c) {
    const SettingsKey key = hostAlertKey(host);
    std::string command;
    for (size_t i = 0; i < c.command.size(); ++i) command += (i ? std::string(1, kSeparator) : "") + c.command[i];
    auto put = [&](const char* name, const std::string& value) {
        if (value.empty()) store.deleteValue(key, name);
        else store.writeValue(key, name, value);
    };
    put(kWebhookValue, c.webhook);
    put(kWebhookFormatValue, c.webhook.empty() ? "" : webhookFormatName(c.webhookFormat));
    put(kCommandValue, command);
    put(kNotifyValue, c.notify ? "1" : "");
}

std::optional<std::string> webhookProblem(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0)
        return "the webhook is an http:// or https:// URL";
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return "the webhook URL holds a blank or a control character";
    const size_t hostStart = url.find("://") + 3;
    if (hostStart >= url.size() || url[hostStart] == '/') return "the webhook URL names no server";
    return std::nullopt;
}

std::optional<std::string> commandProblem(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return "the command names no program";
    for (const std::string& a : argv)
        if (holdsControl(a, false)) return "a command argument holds a control character";
    return std::nullopt;
}

} // namespace corvane

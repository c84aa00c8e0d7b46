#pragma once
// A host's alert channels beside its two mail configurations, kept in the
// same alert key as values of their own: a webhook ("Webhook", its body
// format "WebhookFormat"), a program to run ("Command", its arguments
// separated by the unit separator 0x1F, never through a shell) and the
// desktop notification ("Notify" "1"). Each is off while its value is
// absent or empty.
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class SettingsStore;

inline constexpr const char* kWebhookValue = "Webhook";
inline constexpr const char* kWebhookFormatValue = "WebhookFormat";
inline constexpr const char* kCommandValue = "Command";
inline constexpr const char* kNotifyValue = "Notify";

enum class WebhookFormat { Json, Ntfy, Slack };
// "json", "ntfy", "slack"; the empty text (never stored) is json.
std::optional<WebhookFormat> parseWebhookFormat(const std::string& name);
const char* webhookFormatName(WebhookFormat f);

struct HostChannels {
    std::string webhook; // http:// or https:// URL; empty: off
    WebhookFormat webhookFormat = WebhookFormat::Json;
    std::vector<std::string> command; // program and its arguments; empty: off
    bool notify = false;
    bool any() const { return !webhook.empty() || !command.empty() || notify; }
};

// Reads and writes the channels of `host` (the key is created when a
// channel is written; switching one off removes its values).
HostChannels loadChannels(SettingsStore& store, const std::string& host);
void saveChannels(SettingsStore& store, const std::string& host, const HostChannels& channels);

// Why a webhook URL or a command line cannot be stored, or nullopt.
std::optional<std::string> webhookProblem(const std::string& url);
std::optional<std::string> commandProblem(const std::vector<std::string>& argv);

} // namespace corvane

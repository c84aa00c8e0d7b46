#include "alert_settings.h"

#include <utility>
#include <vector>

#include "monitor/alert_choices.h"
#include "monitor/alert_validation.h"
#include "monitor/monitor_options.h"
#include "probes/address.h"
#include "platform/password_vault.h"
#include "platform/settings_store.h"

namespace corvane {

namespace {

std::string name(const char* stem, int n) { return std::string(stem) + "_" + std::to_string(n); }

std::vector<std::pair<std::string, std::string>> rows(int n, const AlertConfiguration& v,
                                                      const std::string& passwordRef) {
    return {{name("Failure", n), v.failure},   {name("SmtpHost", n), v.smtpHost},
            {name("SmtpPort", n), v.smtpPort}, {name("UserID", n), v.userId},
            {name("SendTo", n), v.sendTo},     {name("Password", n), passwordRef},
            {name("Subject", n), v.subject},   {name("Message", n), v.message}};
}

} // namespace

HostAlertSettings::HostAlertSettings(SettingsStore& store, std::string host)
    : store_(store), host_(std::move(host)) {}

bool HostAlertSettings::exists() { return store_.keyExists(hostAlertKey(host_)); }

bool HostAlertSettings::isOn(int n) { return !blankBox(store_.readString(hostAlertKey(host_), name("UserID", n))); }

int HostAlertSettings::threshold() {
    for (int n : {2, 1}) {
        const std::string text = trimBlanks(store_.readString(hostAlertKey(host_), name("Failure", n)));
        if (!text.empty()) return static_cast<int>(wholeNumber(text));
    }
    return 0;
}

AlertConfiguration HostAlertSettings::stored(int n) {
    const SettingsKey key = hostAlertKey(host_);
    AlertConfiguration c;
    c.failure = store_.readString(key, name("Failure", n));
    c.smtpHost = store_.readString(key, name("SmtpHost", n));
    c.smtpPort = store_.readString(key, name("SmtpPort", n));
    c.userId = store_.readString(key, name("UserID", n));
    c.sendTo = store_.readString(key, name("SendTo", n));
    c.password = store_.readString(key, name("Password", n));
    c.subject = store_.readString(key, name("Subject", n));
    c.message = store_.readString(key, name("Message", n));
    c.security = store_.readString(key, securityValueName(n));
    return c;
}

bool HostAlertSettings::load(int n, AlertConfiguration& out) {
    if (!isOn(n)) return false;
    out = stored(n);
    out.password = PasswordVault(store_).load(host_, n, out.password);
    return true;
}

namespace {
// Writes `data`, or removes the value when it is the default.
void writeOrRemove(SettingsStore& store, const SettingsKey& key, const std::string& valueName,
                   const std::string& data, bool isDefault) {
    if (isDefault) store.deleteValue(key, valueName);
    else store.writeValue(key, valueName, data);
}
} // namespace

void HostAlertSettings::save(int n, const AlertConfiguration& values) {
    const std::string reference = PasswordVault(store_).save(host_, n, values.password);
    store_.writeValues(hostAlertKey(host_), rows(n, values, reference));
    writeOrRemove(store_, hostAlertKey(host_), securityValueName(n), values.security,
                  values.security.empty() || values.security == "none");
}

void HostAlertSettings::clear(int n) {
    PasswordVault(store_).forget(host_, n);
    store_.writeValues(hostAlertKey(host_), rows(n, {}, {}));
    store_.deleteValue(hostAlertKey(host_), securityValueName(n));
}

HostAlertChoices HostAlertChoices::defaults() { return {kDefaultRecovery, kDefaultMinInterval}; }

bool HostAlertSettings::versioned() {
    const SettingsKey key = hostAlertKey(host_);
    return !store_.keyExists(key) || store_.readString(key, kAlertVersionValue) == kAlertVersion;
}

HostAlertChoices HostAlertSettings::choices() {
    const SettingsKey key = hostAlertKey(host_);
    if (!store_.keyExists(key)) return HostAlertChoices::defaults();
    HostAlertChoices c{store_.readString(key, kRecoveryMailValue) == "1", store_.readString(key, kMinIntervalValue)};
    if (c.minInterval.find_first_not_of('0') == std::string::npos) c.minInterval.clear();
    return c;
}

void HostAlertSettings::saveChoices(const HostAlertChoices& c) {
    const std::string interval = c.minInterval.find_first_not_of("0 ") == std::string::npos ? "0" : c.minInterval;
    store_.writeValues(hostAlertKey(host_), {{kRecoveryMailValue, c.recoveryMail ? "1" : "0"},
                                             {kMinIntervalValue, interval},
                                             {kAlertVersionValue, kAlertVersion}});
}

void HostAlertSettings::remove() {
    PasswordVault vault(store_);
    vault.forget(host_, 1);
    vault.forget(host_, 2);
    store_.deleteKey(hostAlertKey(host_));
}

bool HostAlertSettings::moveTo(const std::string& newHost) {
    const SettingsKey from = hostAlertKey(host_), to = hostAlertKey(newHost);
    if (newHost == host_ || !store_.keyExists(from) || store_.keyExists(to)) return false;
    auto values = store_.values(from);
    PasswordVault vault(store_);
    for (auto& [valueName, data] : values)
        for (int n = 1; n <= 2; ++n)
            if (valueName == name("Password", n)) data = vault.move(host_, newHost, n, data);
    store_.writeValues(to, values);
    store_.deleteKey(from);
    host_ = newHost;
    return true;
}

} // namespace corvane

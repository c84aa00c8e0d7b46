#include "host_alert_settings.h"

#include <utility>
#include <vector>

#include "platform/password_vault.h"
#include "platform/settings_store.h"

namespace corvane {

namespace {

std::string name(const char* stem, int n) { return std::string(stem) + "_" + std::to_string(n); }

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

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

bool HostAlertSettings::load(int n, AlertConfiguration& out) {
    const SettingsKey key = hostAlertKey(host_);
    const std::string user = store_.readString(key, name("UserID", n));
    if (blank(user)) return false;
    out.failure = store_.readString(key, name("Failure", n));
    out.smtpHost = store_.readString(key, name("SmtpHost", n));
    out.smtpPort = store_.readString(key, name("SmtpPort", n));
    out.userId = user;
    out.sendTo = store_.readString(key, name("SendTo", n));
    out.password = PasswordVault(store_).load(host_, n, store_.readString(key, name("Password", n)));
    out.subject = store_.readString(key, name("Subject", n));
    out.message = store_.readString(key, name("Message", n));
    return true;
}

void HostAlertSettings::save(int n, const AlertConfiguration& values) {
    const std::string reference = PasswordVault(store_).save(host_, n, values.password);
    store_.writeValues(hostAlertKey(host_), rows(n, values, reference));
}

void HostAlertSettings::clear(int n) {
    PasswordVault(store_).forget(host_, n);
    store_.writeValues(hostAlertKey(host_), rows(n, {}, {}));
}

void HostAlertSettings::remove() {
    PasswordVault vault(store_);
    vault.forget(host_, 1);
    vault.forget(host_, 2);
    store_.deleteKey(hostAlertKey(host_));
}

} // namespace corvane

#pragma once
// One host's two alert configurations as the host options dialog reads and
// writes them: eight string values per configuration in the host's alert
// key, with the password kept in the password vault and only its reference
// in the key.
#include <array>
#include <string>

namespace corvane {

class SettingsStore;

struct AlertConfiguration {
    std::string failure, smtpHost, smtpPort, userId, sendTo, password, subject, message;
};

class HostAlertSettings {
public:
    HostAlertSettings(SettingsStore& store, std::string host);

    // Whether the host has an alert key at all.
    bool exists();
    // True when configuration `n` (1 or 2) is on: its UserID is stored and
    // not blank. Fills `out` with its values, the password from the vault.
    bool load(int n, AlertConfiguration& out);
    // Writes configuration `n` in one transaction, in the stored order
    // Failure, SmtpHost, SmtpPort, UserID, SendTo, Password, Subject,
    // Message; creates the key when missing.
    void save(int n, const AlertConfiguration& values);
    // Writes configuration `n` as eight empty values and forgets its password.
    void clear(int n);
    // Deletes the key and both stored passwords.
    void remove();

private:
    SettingsStore& store_;
    std::string host_;
};

} // namespace corvane

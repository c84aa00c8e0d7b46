#pragma once
// The alert settings schema, in one place: one host's two alert
// configurations as the host options dialog writes them and the monitor's
// alerting reads them: eight string values per configuration in the host's
// alert key (Failure_n ... Message_n, and Security_n when not plain), with
// the password kept in the password vault and only its reference in the
// key, and the host's own choices (alert_choices.h).
#include <array>
#include <string>

namespace corvane {

class SettingsStore;

struct AlertConfiguration {
    std::string failure, smtpHost, smtpPort, userId, sendTo, password, subject, message;
    std::string security; // "none" (or empty), "starttls", "tls"; stored only when not none
};

// The host's own alert choices; each is stored only when set, so a host
// that never used them keeps the sixteen values alone.
struct HostAlertChoices {
    bool recoveryMail = false;
    std::string minInterval; // whole minutes; empty or "0": none
    // What a host configured from now on starts with.
    static HostAlertChoices defaults();
};

class HostAlertSettings {
public:
    HostAlertSettings(SettingsStore& store, std::string host);

    // Whether the host has an alert key at all.
    bool exists();
    // A configuration is on when its UserID is not blank (blankBox).
    bool isOn(int n);
    // The failure count that sends the alert: Failure_2, else Failure_1, as
    // a whole number; 0 when both are blank. Throws std::invalid_argument
    // for a value that is not a number.
    int threshold();
    // Configuration `n` as stored, the password as its vault reference.
    AlertConfiguration stored(int n);
    // True when configuration `n` (1 or 2) is on: its UserID is stored and
    // not blank. Fills `out` with its values, the password from the vault.
    bool load(int n, AlertConfiguration& out);
    // Writes configuration `n` in one transaction, in the stored order
    // Failure, SmtpHost, SmtpPort, UserID, SendTo, Password, Subject,
    // Message; creates the key when missing.
    void save(int n, const AlertConfiguration& values);
    // The host's recovery and least-interval choices: the defaults for a
    // host without an alert key; for a key from before the defaults, what
    // it stored (nothing stored: off and none).
    HostAlertChoices choices();
    // Writes both choices explicitly, with the version mark.
    void saveChoices(const HostAlertChoices& choices);
    // Whether the key was written with the defaults in force (or there is none yet).
    bool versioned();
    // Writes configuration `n` as eight empty values and forgets its password.
    void clear(int n);
    // Deletes the key and both stored passwords.
    void remove();
    // The host was renamed to `newHost`: its alert key and stored passwords
    // move to the new name, unless the new name has an alert key already.
    // True when they moved.
    bool moveTo(const std::string& newHost);

private:
    SettingsStore& store_;
    std::string host_;
};

} // namespace corvane

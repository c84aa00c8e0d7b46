#pragma once
// SMTP passwords of the alert settings. They are never kept in the clear in
// a host's alert key: the password goes to the desktop's Secret Service
// when one runs, otherwise to a private table of the owner-only settings
// file, and the key's Password_n value holds only a reference to it.
#include <string>

namespace corvane {

class SettingsStore;

class PasswordVault {
public:
    explicit PasswordVault(SettingsStore& store);

    // Stores the password of `host`'s alert configuration `configuration`
    // (1 or 2) and gives the text to write as its Password_n value. An
    // empty password stores nothing and gives the empty text.
    std::string save(const std::string& host, int configuration, const std::string& password);

    // The password that a Password_n value refers to; empty when none.
    std::string load(const std::string& host, int configuration, const std::string& reference);

    // Forgets the stored password of that configuration.
    void forget(const std::string& host, int configuration);

    // Moves the password that `reference` refers to from host `from` to
    // host `to` (a renamed host) and gives the reference to store under
    // the new name.
    std::string move(const std::string& from, const std::string& to, int configuration,
                     const std::string& reference);

    // True when passwords go to a running Secret Service.
    bool usesSecretService() const;

private:
    SettingsStore& store_;
};

} // namespace corvane

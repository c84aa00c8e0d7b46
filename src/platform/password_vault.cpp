#include "password_vault.h"

#include <cstdlib>
#include <cstring>
#include "secret_library.h"
#include "settings_store.h"

namespace corvane {

namespace {

constexpr const char* kServiceRef = "vault:secret-service";
constexpr const char* kFileRef = "vault:settings";

const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.corvane.AlertPassword",
        SECRET_SCHEMA_NONE,
        {{"host", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"configuration", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Only talk to a session bus that is really there: without one, libsecret
// would try to start a bus of its own. Null: no Secret Service to use.
const SecretLibrary* secretService() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* off = std::getenv("CORVANE_NO_SECRET_SERVICE");
    if (!bus || !*bus || (off && *off)) return nullptr;
    return SecretLibrary::get();
}

SettingsKey fallbackKey(const std::string& host) { return {"secret", host}; }
std::string valueName(int configuration) { return "Password_" + std::to_string(configuration); }

bool serviceStore(const std::string& host, int configuration, const std::string& password) {
    const SecretLibrary* lib = secretService();
    if (!lib) return false;
    GError* error = nullptr;
    const std::string label = "Corvane alert mail password for " + host;
    const std::string conf = std::to_string(configuration);
    gboolean ok = lib->storeSync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                             password.c_str(), nullptr, &error, "host", host.c_str(),
                                             "configuration", conf.c_str(), nullptr);
    if (error) g_error_free(error);
    return ok;
}

bool serviceLookup(const std::string& host, int configuration, std::string& password) {
    const SecretLibrary* lib = secretService();
    if (!lib) return false;
    GError* error = nullptr;
    const std::string conf = std::to_string(configuration);
    gchar* found = lib->lookupSync(schema(), nullptr, &error, "host", host.c_str(),
                                               "configuration", conf.c_str(), nullptr);
    if (error) g_error_free(error);
    if (!found) return false;
    password = found;
    lib->passwordFree(found);
    return true;
}

void serviceClear(const std::string& host, int configuration) {
    const SecretLibrary* lib = secretService();
    if (!lib) return;
    GError* error = nullptr;
    const std::string conf = std::to_string(configuration);
    lib->clearSync(schema(), nullptr, &error, "host", host.c_str(), "configuration",
                               conf.c_str(), nullptr);
    if (error) g_error_free(error);
}

} // namespace

PasswordVault::PasswordVault(SettingsStore& store) : store_(store) {}

bool PasswordVault::usesSecretService() const {
    const SecretLibrary* lib = secretService();
    if (!lib) return false;
    GError* error = nullptr;
    SecretService* service = lib->serviceGetSync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error) g_error_free(error);
    if (!service) return false;
    lib->objectUnref(service);
    return true;
}

std::string PasswordVault::save(const std::string& host, int configuration, const std::string& password) {
    forget(host, configuration);
    if (password.empty()) return {};
    if (serviceStore(host, configuration, password)) return kServiceRef;
    store_.writeValue(fallbackKey(host), valueName(configuration), password);
    return kFileRef;
}

std::string PasswordVault::load(const std::string& host, int configuration, const std::string& reference) {
    if (reference == kServiceRef) {
        std::string password;
        return serviceLookup(host, configuration, password) ? password : std::string();
    }
    if (reference == kFileRef) return store_.readString(fallbackKey(host), valueName(configuration));
    return {};
}

std::string PasswordVault::move(const std::string& from, const std::string& to, int configuration,
                                const std::string& reference) {
    const std::string password = load(from, configuration, reference);
    const std::string moved = save(to, configuration, password);
    forget(from, configuration);
    return moved;
}

void PasswordVault::forget(const std::string& host, int configuration) {
    serviceClear(host, configuration);
    store_.deleteValue(fallbackKey(host), valueName(configuration));
    if (store_.valueNames(fallbackKey(host)).empty()) store_.deleteKey(fallbackKey(host));
}

} // namespace corvane

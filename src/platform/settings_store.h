#pragma once
// The settings store: keys holding named string values, in one SQLite file
// readable by its owner only. Values of a key enumerate in the order they
// were first written. A key is a (kind, name) pair: the host list is one
// key, each host's alert settings another, named by the host text as one
// opaque component, so no host text can reach a different key.
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/sqlite_file.h"

struct sqlite3;

namespace corvane {

struct SettingsKey {
    std::string kind;
    std::string name;
    bool operator==(const SettingsKey&) const = default;
};

// The list of hosts: one value per host, named by the host text, holding the mode text.
SettingsKey hostListKey();
// One host's alert settings.
SettingsKey hostAlertKey(const std::string& hostText);
// Which hosts the operator disabled: one value per disabled host, named by
// the host text. A host without a value here is enabled, so a store from
// before this key existed reads as every host enabled.
SettingsKey hostStateKey();
inline constexpr const char* kHostDisabled = "disabled";

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsStore {
public:
    // $CORVANE_HOME/settings.db, else $XDG_CONFIG_HOME/corvane/settings.db,
    // else ~/.config/corvane/settings.db.
    static std::filesystem::path defaultPath();

    // Opens the file at `path`. Write creates it owner-only when missing
    // (an existing file keeps its mode); Read changes nothing on disk, a
    // missing file reading as an empty store, and refuses every write.
    explicit SettingsStore(const std::filesystem::path& path = defaultPath(),
                           SqliteAccess access = SqliteAccess::Write);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::filesystem::path& path() const { return path_; }

    bool keyExists(const SettingsKey& key);
    void createKey(const SettingsKey& key);
    // Removes the key with all its values; false when it did not exist.
    bool deleteKey(const SettingsKey& key);

    // Value names in first-written order (empty for a missing key).
    std::vector<std::string> valueNames(const SettingsKey& key);
    std::vector<std::pair<std::string, std::string>> values(const SettingsKey& key);
    std::optional<std::string> readValue(const SettingsKey& key, const std::string& name);
    // A missing value reads as the empty string.
    std::string readString(const SettingsKey& key, const std::string& name);
    bool valueExists(const SettingsKey& key, const std::string& name);

    // Writes one value, creating the key; an existing value keeps its place.
    void writeValue(const SettingsKey& key, const std::string& name, const std::string& data);
    // Writes several values in one transaction: all or none.
    void writeValues(const SettingsKey& key,
                     const std::vector<std::pair<std::string, std::string>>& values);
    bool deleteValue(const SettingsKey& key, const std::string& name);
    // Moves a value's data to a new name, only when the old exists and the
    // new does not; true when it moved.
    bool renameValue(const SettingsKey& key, const std::string& oldName, const std::string& newName);

private:
    class Statement;
    void exec(const char* sql);
    bool hasTables();
    long long keyId(const SettingsKey& key, bool create);
    void writeOne(long long keyId, const std::string& name, const std::string& data);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
};

} // namespace corvane

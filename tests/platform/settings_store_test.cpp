#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "platform/settings_store.h"
#include "support/temp_dir.h"

using namespace corvane;
using corvane::test::TempDir;

namespace {
mode_t modeOf(const std::filesystem::path& p) {
    struct stat st{};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}
} // namespace

TEST(SettingsStore, ValuesEnumerateInFirstWrittenOrderAndSurviveReopen) {
    TempDir dir;
    {
        SettingsStore store(dir / "settings.db");
        store.writeValue(hostListKey(), "zeta", "");
        store.writeValue(hostListKey(), "alpha", "S:80");
        store.writeValue(hostListKey(), "mid", "A:21");
        store.writeValue(hostListKey(), "zeta", "S:22"); // rewriting keeps the place
    }
    SettingsStore store(dir / "settings.db");
    EXPECT_EQ(store.valueNames(hostListKey()), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(store.readString(hostListKey(), "zeta"), "S:22");
    EXPECT_EQ(store.readString(hostListKey(), "missing"), "");
    EXPECT_FALSE(store.readValue(hostListKey(), "missing").has_value());
}

TEST(SettingsStore, HostTextsNeverReachAnotherKey) {
    TempDir dir;
    SettingsStore store(dir / "settings.db");
    // A host literally named "address" and one with a backslash path in it.
    store.writeValue(hostListKey(), "address", "");
    store.writeValue(hostListKey(), "a\\b", "");
    store.writeValue(hostAlertKey("address"), "Failure_1", "3");
    store.writeValue(hostAlertKey("a\\b"), "Failure_1", "5");
    store.writeValue(hostAlertKey("a"), "Failure_1", "7");

    EXPECT_EQ(store.valueNames(hostListKey()), (std::vector<std::string>{"address", "a\\b"}));
    EXPECT_EQ(store.readString(hostAlertKey("address"), "Failure_1"), "3");
    EXPECT_EQ(store.readString(hostAlertKey("a\\b"), "Failure_1"), "5");
    EXPECT_FALSE(store.keyExists(hostAlertKey("b")));

    EXPECT_TRUE(store.deleteKey(hostAlertKey("address")));
    EXPECT_EQ(store.valueNames(hostListKey()).size(), 2u) << "the host list is a different key";
    EXPECT_TRUE(store.keyExists(hostAlertKey("a")));
}

TEST(SettingsStore, KeysAreCreatedAndDeletedWithTheirValues) {
    TempDir dir;
    SettingsStore store(dir / "settings.db");
    EXPECT_FALSE(store.keyExists(hostAlertKey("10.0.0.1")));
    store.createKey(hostAlertKey("10.0.0.1"));
    EXPECT_TRUE(store.keyExists(hostAlertKey("10.0.0.1")));
    store.writeValues(hostAlertKey("10.0.0.1"), {{"Failure_1", "3"}, {"Subject_1", "down"}});
    EXPECT_TRUE(store.deleteKey(hostAlertKey("10.0.0.1")));
    EXPECT_FALSE(store.deleteKey(hostAlertKey("10.0.0.1")));
    EXPECT_TRUE(store.values(hostAlertKey("10.0.0.1")).empty());
    store.createKey(hostAlertKey("10.0.0.1"));
    EXPECT_TRUE(store.values(hostAlertKey("10.0.0.1")).empty()) << "old values must not come back";
}

TEST(SettingsStore, RenameMovesOnlyWhenOldExistsAndNewDoesNot) {
    TempDir dir;
    SettingsStore store(dir / "settings.db");
    store.writeValue(hostListKey(), "old", "S:80");
    store.writeValue(hostListKey(), "taken", "");
    EXPECT_FALSE(store.renameValue(hostListKey(), "old", "taken"));
    EXPECT_FALSE(store.renameValue(hostListKey(), "absent", "new"));
    EXPECT_TRUE(store.renameValue(hostListKey(), "old", " new "));
    EXPECT_EQ(store.readString(hostListKey(), " new "), "S:80");
    EXPECT_FALSE(store.valueExists(hostListKey(), "old"));
    EXPECT_EQ(store.readString(hostListKey(), "taken"), "");
}

TEST(SettingsStore, FileAndFolderAreOwnerOnlyAndFollowCorvaneHome) {
    TempDir dir;
    ::setenv("CORVANE_HOME", (dir / "home").c_str(), 1);
    EXPECT_EQ(SettingsStore::defaultPath(), dir / "home" / "settings.db");
    {
        SettingsStore store(SettingsStore::defaultPath());
        store.writeValue(hostListKey(), "h", "");
    }
    EXPECT_EQ(modeOf(dir / "home"), 0700u);
    EXPECT_EQ(modeOf(dir / "home" / "settings.db"), 0600u);
    ::unsetenv("CORVANE_HOME");
}

TEST(SettingsStore, QuotesAndSqlTextAreJustData) {
    TempDir dir;
    SettingsStore store(dir / "settings.db");
    const std::string nasty = "x'); DROP TABLE vals; --";
    store.writeValue(hostListKey(), nasty, nasty);
    store.writeValue(hostListKey(), "after", "");
    EXPECT_EQ(store.readString(hostListKey(), nasty), nasty);
    EXPECT_EQ(store.valueNames(hostListKey()).size(), 2u);
}

// Reading changes nothing: no file is made, an empty or table-less file
// reads as an empty store, and every write is refused.
TEST(SettingsStore, ReadOnlyStoreMakesNothingAndRefusesWrites) {
    TempDir dir;
    const std::vector<std::pair<std::string, std::function<void(const std::filesystem::path&)>>> cases{
        {"missing", [](const std::filesystem::path&) {}},
        {"empty file", [](const std::filesystem::path& f) { std::ofstream(f).close(); }},
    };
    for (const auto& [what, make] : cases) {
        const auto file = dir / (what + ".db");
        make(file);
        const bool existed = std::filesystem::exists(file);
        SettingsStore store(file, SqliteAccess::Read);
        EXPECT_TRUE(store.valueNames(hostListKey()).empty()) << what;
        EXPECT_THROW(store.writeValue(hostListKey(), "h", ""), SettingsError) << what;
        EXPECT_EQ(std::filesystem::exists(file), existed) << what;
        if (existed) {
            EXPECT_EQ(std::filesystem::file_size(file), 0u) << what;
        }
    }
    // A real store reads as it is and still refuses writes.
    SettingsStore(dir / "real.db").writeValue(hostListKey(), "kept", "S:80");
    SettingsStore reader(dir / "real.db", SqliteAccess::Read);
    EXPECT_EQ(reader.readString(hostListKey(), "kept"), "S:80");
    EXPECT_THROW(reader.writeValue(hostListKey(), "more", ""), SettingsError);
}

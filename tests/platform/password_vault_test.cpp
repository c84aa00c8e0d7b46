#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/password_vault.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

using namespace corvane;
using corvane::test::TempDir;

namespace {
std::string fileBytes(const std::filesystem::path& dir) {
    std::string all;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        all += s.str();
    }
    return all;
}
const std::string kPassword = "s3cret-Pa55-word";
} // namespace

// Without a Secret Service the password lives in the owner-only settings
// file, and the alert key holds a reference only.
TEST(PasswordVault, FallbackKeepsTheKeyFreeOfThePassword) {
    ::setenv("CORVANE_NO_SECRET_SERVICE", "1", 1);
    TempDir dir;
    SettingsStore store(dir / "settings.db");
    PasswordVault vault(store);
    EXPECT_FALSE(vault.usesSecretService());
    std::string ref = vault.save("10.0.0.1", 1, kPassword);
    store.writeValue(hostAlertKey("10.0.0.1"), "Password_1", ref);
    EXPECT_NE(ref.find("vault:"), std::string::npos);
    EXPECT_EQ(ref.find(kPassword), std::string::npos);
    EXPECT_EQ(vault.load("10.0.0.1", 1, store.readString(hostAlertKey("10.0.0.1"), "Password_1")), kPassword);
    EXPECT_EQ(vault.load("10.0.0.1", 2, ""), "");
    struct stat st{};
    ::stat((dir / "settings.db").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    vault.forget("10.0.0.1", 1);
    EXPECT_EQ(vault.load("10.0.0.1", 1, ref), "");
    EXPECT_EQ(vault.save("10.0.0.1", 2, ""), "") << "an empty password stores nothing";
    ::unsetenv("CORVANE_NO_SECRET_SERVICE");
}

// Run inside a session bus with an unlocked keyring (see the wrapper
// script): the password reaches the keyring and no byte of it the file.
TEST(PasswordVaultWithSecretService, PasswordNeverLandsInTheSettingsFile) {
    if (!std::getenv("CORVANE_EXPECT_SECRET_SERVICE")) GTEST_SKIP() << "needs a running Secret Service";
    TempDir dir;
    {
        SettingsStore store(dir / "settings.db");
        PasswordVault vault(store);
        ASSERT_TRUE(vault.usesSecretService());
        std::string ref = vault.save("mail.example", 2, kPassword);
        store.writeValue(hostAlertKey("mail.example"), "Password_2", ref);
        EXPECT_EQ(vault.load("mail.example", 2, ref), kPassword);
    }
    EXPECT_EQ(fileBytes(dir.path()).find(kPassword), std::string::npos);
}

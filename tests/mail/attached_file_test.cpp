// Attachments: encoding from Data or from the file, replacing EncodedLines,
// and the private temporary file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "mail/attached_file.h"
#include "mail/base64_stream.h"
#include "mail/mail_errors.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class MailAttachedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/mail-attach-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The encoder's temporary folder, watched by the tests below.
        tmp_ = dir_ / "tmp";
        fs::create_directory(tmp_);
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        ::setenv("TMPDIR", tmp_.c_str(), 1);
    }
    void TearDown() override {
        if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
        else ::unsetenv("TMPDIR");
        fs::remove_all(dir_);
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string joined(const std::vector<std::string>& lines) {
        std::string s;
        for (auto& l : lines) s += l;
        return s;
    }

    fs::path dir_, tmp_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

std::string allBytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i & 0xff));
    return s;
}

TEST_F(MailAttachedFileTest, EncodesTheFileAndLoadsIt) {
    const std::string bytes = allBytes(3000); // three blocks of the reader
    MailAttachment f;
    f.FileName = write("a.bin", bytes).string();
    f.Encode();
    EXPECT_EQ(f.Data, bytes);
    ASSERT_EQ(f.EncodedLines.size(), (4000 + 75) / 76);
    for (size_t i = 0; i + 1 < f.EncodedLines.size(); ++i) EXPECT_EQ(f.EncodedLines[i].size(), 76u);
    EXPECT_EQ(base64Decode(joined(f.EncodedLines)), bytes);
    EXPECT_EQ(joined(f.EncodedLines), base64Encode(bytes));
}

TEST_F(MailAttachedFileTest, PrefersDataAndNeverOpensTheFile) {
    MailAttachment f;
    f.FileName = (dir_ / "does-not-exist").string();
    f.Data = "hello";
    f.Encode();
    EXPECT_EQ(f.EncodedLines, std::vector<std::string>{"aGVsbG8="});
}

TEST_F(MailAttachedFileTest, EmptyFileGivesNothingAndIsReadAgain) {
    MailAttachment f;
    fs::path p = write("empty", "");
    f.FileName = p.string();
    f.Encode();
    EXPECT_TRUE(f.EncodedLines.empty());
    EXPECT_TRUE(f.Data.empty());
    write("empty", "abc");
    f.Encode();
    EXPECT_EQ(f.EncodedLines, std::vector<std::string>{"YWJj"});
    EXPECT_EQ(f.Data, "abc");
}

TEST_F(MailAttachedFileTest, SecondEncodeReplacesTheLines) {
    MailAttachment f;
    f.Data = allBytes(57); // exactly one full line
    f.Encode();
    EXPECT_EQ(f.EncodedLines.size(), 1u);
    f.Encode();
    EXPECT_EQ(f.EncodedLines.size(), 1u);
    EXPECT_EQ(f.EncodedLines[0].size(), 76u);
}

TEST_F(MailAttachedFileTest, MissingFileThrowsAFileStreamError) {
    MailAttachment f;
    f.FileName = (dir_ / "missing.bin").string();
    EXPECT_THROW(f.Encode(), EFileStreamError);
}

TEST_F(MailAttachedFileTest, TemporaryFileIsPrivateAndLeavesNothingBehind) {
    // A link planted under the old fixed name must not be followed.
    fs::path victim = write("victim", "keep me");
    fs::create_symlink(victim, tmp_ / "mox_b64e.$$$");
    int pumps = 0;
    MailAttachment f;
    f.Data = allBytes(2500);
    f.Encode([&] {
        ++pumps;
        // While encoding, the temporary file is already unlinked.
        for (auto& e : fs::directory_iterator(tmp_)) EXPECT_EQ(e.path().filename(), "mox_b64e.$$$");
    });
    EXPECT_EQ(pumps, 3); // once per 1024-byte block
    std::ifstream in(victim);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp_), fs::directory_iterator()), 1);
}

TEST(MailAttachedFiles, OwnsItemsInOrder) {
    MailAttachments files;
    files.Add().AttachmentName = "one";
    files.Add().AttachmentName = "two";
    ASSERT_EQ(files.Count(), 2u);
    EXPECT_EQ(files.Items(1).AttachmentName, "two");
    EXPECT_TRUE(files.Items(0).ContentType.empty());
    EXPECT_THROW(files.Items(2), std::out_of_range);
    files.Delete(0);
    EXPECT_EQ(files.Items(0).AttachmentName, "two");
}

} // namespace
} // namespace corvane

#pragma once
// Stand-ins for the operator's boxes, the desktop opener and the tone: they
// remember what they were asked, for tests and benchmarks.
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/prompter.h"

namespace corvane {

// Remembers every message; answers questions with a fixed reply.
class RecordingPrompter : public Prompter {
public:
    void showMessage(const std::string& text, const std::string& caption = {}) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(text);
        captions_.push_back(caption);
    }
    bool askYesNo(const std::string& text, const std::string& caption) override {
        std::lock_guard lock(mutex_);
        questions_.push_back(text);
        return answer_;
    }
    void setAnswer(bool yes) { answer_ = yes; }
    std::vector<std::string> messages() const { std::lock_guard lock(mutex_); return messages_; }
    std::vector<std::string> captions() const { std::lock_guard lock(mutex_); return captions_; }
    std::vector<std::string> questions() const { std::lock_guard lock(mutex_); return questions_; }
    void clear() { std::lock_guard lock(mutex_); messages_.clear(); captions_.clear(); questions_.clear(); }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_, captions_, questions_;
    bool answer_ = true;
};

// Remembers every target instead of opening it.
class RecordingOpener : public Opener {
public:
    bool open(const std::string& target) override {
        std::lock_guard lock(mutex_);
        opened_.push_back(target);
        return true;
    }
    std::vector<std::string> opened() const { std::lock_guard lock(mutex_); return opened_; }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
};

// Counts beeps instead of sounding them.
class CountingTone : public Tone {
public:
    void beep() override { std::lock_guard lock(mutex_); ++count_; }
    int count() const { std::lock_guard lock(mutex_); return count_; }
    void reset() { std::lock_guard lock(mutex_); count_ = 0; }

private:
    mutable std::mutex mutex_;
    int count_ = 0;
};

} // namespace corvane

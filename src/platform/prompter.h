#pragma once
// Operator messages ("IP Error!", "Input error", ...) go through one
// interface: message boxes in the program, a recorder in tests, stderr in
// the terminal front end. A call returns once the operator has answered;
// only front-end code calls it; jobs tell the front end through events.
#include <string>
#include <vector>

namespace corvane {

class Prompter {
public:
    virtual ~Prompter() = default;
    // An OK box for something that went wrong (the operator's input, a
    // file, a server). Blocks the caller until it is dismissed.
    virtual void showMessage(const std::string& text, const std::string& caption = {}) = 0;
    // An OK box that reports, with nothing wrong (a test mail's reply).
    virtual void showInformation(const std::string& text, const std::string& caption = {}) {
        showMessage(text, caption);
    }
    // A Yes/No box; true for Yes.
    virtual bool askYesNo(const std::string& text, const std::string& caption) = 0;
};

// Writes messages to standard error; answers No.
class StderrPrompter : public Prompter {
public:
    void showMessage(const std::string& text, const std::string& caption = {}) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
};

} // namespace corvane

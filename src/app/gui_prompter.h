#pragma once
// Operator messages as message boxes, shown on the UI thread; a call from
// another thread waits for the UI thread to show and close the box.
#include <functional>
#include <stop_token>

#include <QObject>

class QMessageBox;

#include "platform/prompter.h"

namespace corvane {

class GuiPrompter : public QObject, public Prompter {
    Q_OBJECT
public:
    // Create on the UI thread.
    explicit GuiPrompter(QObject* parent = nullptr);

    // Error boxes carry the warning icon; showInformation's the information one.
    void showMessage(const std::string& text, const std::string& caption = {}) override;
    void showInformation(const std::string& text, const std::string& caption = {}) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;

    // Widens `box` so the window manager can show its caption whole; the
    // width a caption needs, with the icon and buttons beside it.
    static void fitCaption(QMessageBox& box);
    static int captionWidth(const QString& caption);

private:
    void showBox(bool warning, const std::string& text, const std::string& caption, std::stop_token stop);
    // Runs `box` on the UI thread and returns its result; false when the
    // waiting job was stopped first.
    bool onUiThread(std::function<bool()> box, std::stop_token stop);
};

} // namespace corvane

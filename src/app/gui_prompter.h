#pragma once
// Operator messages as message boxes. Called on the UI thread the box
// shows at once; called from a worker the box is shown on the UI thread
// and the worker waits for the answer, giving up when its stop token (set
// with StopScope) is requested, so stopping a job never hangs on a box.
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

    void showMessage(const std::string& text, const std::string& caption = {}) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;

    // Widens `box` so the window manager can show its caption whole; the
    // width a caption needs, with the icon and buttons beside it.
    static void fitCaption(QMessageBox& box);
    static int captionWidth(const QString& caption);

    // A worker sets its stop token for the questions it asks while in scope.
    class StopScope {
    public:
        explicit StopScope(std::stop_token stop);
        ~StopScope();
        StopScope(const StopScope&) = delete;
        StopScope& operator=(const StopScope&) = delete;

    private:
        std::stop_token previous_;
    };

private:
    // Runs `box` on the UI thread and returns its result; false when the
    // waiting worker was stopped first.
    bool onUiThread(const std::function<bool()>& box);
};

} // namespace corvane

#include "gui_prompter.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "app_info.h"

namespace corvane {

namespace {
QString captionOf(const std::string& caption) {
    return caption.empty() ? QString::fromLatin1(kProductName) : QString::fromStdString(caption);
}

// A job's question and its answer; shared, as the job may stop waiting
// before the UI thread gets to the box.
struct Question {
    std::mutex mutex;
    std::condition_variable_any answered;
    std::function<bool()> box;
    bool done = false;
    bool abandoned = false;
    bool answer = false;
};
} // namespace

GuiPrompter::GuiPrompter(QObject* parent) : QObject(parent) {}

bool GuiPrompter::onUiThread(std::function<bool()> box, std::stop_token stop) {
    if (QThread::currentThread() == thread()) return box();
    auto q = std::make_shared<Question>();
    q->box = std::move(box);
    QMetaObject::invokeMethod(
        this,
        [q] {
            {
                std::lock_guard lock(q->mutex);
                if (q->abandoned) return;
            }
            const bool answer = q->box();
            std::lock_guard lock(q->mutex);
            q->answer = answer;
            q->done = true;
            q->answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(q->mutex);
    q->answered.wait(lock, stop, [&] { return q->done; });
    if (!q->done) q->abandoned = true;
    return q->done && q->answer;
}

void GuiPrompter::showMessage(const std::string& text, const std::string& caption) {
    showMessageFromJob(text, caption, {});
}

void GuiPrompter::showMessageFromJob(const std::string& text, const std::string& caption, std::stop_token stop) {
    onUiThread(
        [text, caption] {
            QMessageBox::information(QApplication::activeWindow(), captionOf(caption), QString::fromStdString(text));
            return true;
        },
        stop);
}

bool GuiPrompter::askYesNo(const std::string& text, const std::string& caption) {
    return onUiThread(
        [text, caption] {
            return QMessageBox::question(QApplication::activeWindow(), captionOf(caption),
                                         QString::fromStdString(text),
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        },
        {});
}

} // namespace corvane

#include "gui_prompter.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include <QApplication>
#include <QGridLayout>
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
    showBox(true, text, caption, {});
}

void GuiPrompter::showInformation(const std::string& text, const std::string& caption) {
    showBox(false, text, caption, {});
}

void GuiPrompter::showBox(bool warning, const std::string& text, const std::string& caption, std::stop_token stop) {
    onUiThread(
        [warning, text, caption] {
            QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, captionOf(caption),
                            QString::fromStdString(text),
                            QMessageBox::Ok, QApplication::activeWindow());
            fitCaption(box);
            // A path in the text can be copied.
            box.setTextInteractionFlags(Qt::TextSelectableByMouse);
            box.exec();
            return true;
        },
        stop);
}

bool GuiPrompter::askYesNo(const std::string& text, const std::string& caption) {
    return onUiThread(
        [text, caption] {
            QMessageBox box(QMessageBox::Question, captionOf(caption), QString::fromStdString(text),
                            QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
            box.setDefaultButton(QMessageBox::Yes);
            fitCaption(box);
            return box.exec() == QMessageBox::Yes;
        },
        {});
}

int GuiPrompter::captionWidth(const QString& caption) {
    // Window managers draw captions bold and a little larger than the text
    // of the window, beside an icon and up to three buttons.
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.25);
    else font.setPixelSize(font.pixelSize() * 5 / 4);
    constexpr int kIconAndButtons = 150;
    return QFontMetrics(font).horizontalAdvance(caption) + kIconAndButtons;
}

void GuiPrompter::fitCaption(QMessageBox& box) {
    // A message box is as narrow as its text; with a short text such as
    // "IP Error!" the window manager cut the caption down to "C... e". A
    // spacer across the box's grid keeps it wide enough for the caption.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(captionWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}



} // namespace corvane

#include "gui_prompter.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QThread>

#include "app_info.h"
#include "ui_dispatch.h"

namespace corvane {

namespace {
thread_local std::stop_token tWorkerStop;

QString captionOf(const std::string& caption) {
    return caption.empty() ? QString::fromLatin1(kProductName) : QString::fromStdString(caption);
}
} // namespace

GuiPrompter::StopScope::StopScope(std::stop_token stop) : previous_(tWorkerStop) {
    tWorkerStop = std::move(stop);
}

GuiPrompter::StopScope::~StopScope() { tWorkerStop = previous_; }

GuiPrompter::GuiPrompter(QObject* parent) : QObject(parent) {}

bool GuiPrompter::onUiThread(const std::function<bool()>& box) {
    if (QThread::currentThread() == thread()) return box();
    UiChannel channel(this);
    bool answer = false;
    channel.postAndWait(channel.epoch(), [&] { answer = box(); }, tWorkerStop);
    return answer;
}

void GuiPrompter::showMessage(const std::string& text, const std::string& caption) {
    onUiThread([&] {
        QMessageBox box(QMessageBox::Information, captionOf(caption), QString::fromStdString(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        fitCaption(box);
        // A path in the text can be copied.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        box.exec();
        return true;
    });
}

bool GuiPrompter::askYesNo(const std::string& text, const std::string& caption) {
    return onUiThread([&] {
        QMessageBox box(QMessageBox::Question, captionOf(caption), QString::fromStdString(text),
                        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Yes);
        fitCaption(box);
        return box.exec() == QMessageBox::Yes;
    });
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

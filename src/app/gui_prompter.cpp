#include "gui_prompter.h"

#include <QApplication>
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
        QMessageBox::information(QApplication::activeWindow(), captionOf(caption),
                                 QString::fromStdString(text));
        return true;
    });
}

bool GuiPrompter::askYesNo(const std::string& text, const std::string& caption) {
    return onUiThread([&] {
        return QMessageBox::question(QApplication::activeWindow(), captionOf(caption),
                                     QString::fromStdString(text),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    });
}

} // namespace corvane

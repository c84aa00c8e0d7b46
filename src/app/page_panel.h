#pragma once
// The base of the four page panels. A page holds its controls (named
// after their components) and the handlers of its job; the main window
// only assembles the pages and runs start-up and close.
#include <QWidget>

#include "app_context.h"

class QGroupBox;
class QLineEdit;

namespace corvane {

class Coordinator;

class PagePanel : public QWidget {
    Q_OBJECT
public:
    PagePanel(AppContext& context, const QString& name, QWidget* parent = nullptr);

    // The coordinator the page's commands go to (a start stops the other
    // jobs there). Set once the window has built every page.
    void attach(Coordinator& coordinator) { coordinator_ = &coordinator; }

    // Close sequence, step one: ask every job of the page to stop, without waiting.
    virtual void requestStop() {}
    // Close sequence, step two: stop the page's jobs and wait until their
    // threads have ended; nothing of theirs may run afterwards.
    virtual void stopJobs() {}

    static constexpr int kWidth = 534;
    static constexpr int kHeight = 337;

protected:
    AppContext& context_;
    Coordinator* coordinator_ = nullptr;
};

// Helpers for the controls every page builds.
QGroupBox* makeGroup(const QString& name, const QString& title, const QRect& geometry,
                     QWidget* parent);
// A read-only caption box ("IP:", "of", "Port:") standing before an edit box.
QLineEdit* makeCaptionBox(const QString& name, const QString& text, const QRect& geometry,
                          QWidget* parent);
QLineEdit* makeEdit(const QString& name, const QRect& geometry, QWidget* parent);

} // namespace corvane

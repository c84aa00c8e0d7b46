#pragma once
// A read-only window showing a file the desktop could not open: a log or
// the report as text, a help page as a page (its links followed). One
// window per file; showing it again reloads and raises it.
#include <QWidget>

class QPlainTextEdit;
class QTextBrowser;

namespace corvane {

class FileViewer : public QWidget {
    Q_OBJECT
public:
    // The window of `path`, made (owned by `owner`, if any) or reloaded and raised.
    static FileViewer* showFile(const QString& path, QWidget* owner);

    const QString& path() const { return path_; }
    // The text shown (a page's text for HTML).
    QString shownText() const;

    // Files larger than this show their last part, as a log's newest lines matter.
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

protected:
    // Esc closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    FileViewer(const QString& path, QWidget* owner);
    void load();

    QString path_;
    QPlainTextEdit* text_ = nullptr;
    QTextBrowser* page_ = nullptr;
};

} // namespace corvane

#include "file_viewer.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane {

FileViewer* FileViewer::showFile(const QString& path, QWidget* owner) {
    const QString full = QFileInfo(path).absoluteFilePath();
    if (owner) {
        for (FileViewer* open : owner->findChildren<FileViewer*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (open->path() == full) {
                open->load();
                open->show();
                open->raise();
                open->activateWindow();
                return open;
            }
        }
    }
    auto* viewer = new FileViewer(full, owner);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    if (owner)
        viewer->move(owner->window()->frameGeometry().center() - QPoint(viewer->width() / 2, viewer->height() / 2));
    viewer->show();
    return viewer;
}

FileViewer::FileViewer(const QString& path, QWidget* owner) : QWidget(owner, Qt::Window), path_(path) {
    setObjectName(QStringLiteral("FileViewer"));
    setWindowTitle(path_);
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString suffix = QFileInfo(path_).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        page_ = new QTextBrowser(this);
        page_->setObjectName(QStringLiteral("FileViewerPage"));
        page_->setOpenLinks(true);
        page_->setOpenExternalLinks(false); // only the help's own pages
        layout->addWidget(page_);
    } else {
        text_ = new QPlainTextEdit(this);
        text_->setObjectName(QStringLiteral("FileViewerText"));
        text_->setReadOnly(true);
        text_->setLineWrapMode(QPlainTextEdit::NoWrap);
        text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        layout->addWidget(text_);
    }
    load();
}

void FileViewer::load() {
    if (page_) {
        page_->setSource(QUrl::fromLocalFile(path_));
        return;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        text_->setPlainText(tr("The file cannot be read: %1").arg(file.errorString()));
        return;
    }
    QString note;
    if (file.size() > kMaxBytes) {
        file.seek(file.size() - kMaxBytes);
        note = tr("(the last %1 MiB of the file)\n").arg(kMaxBytes / (1024 * 1024));
    }
    text_->setPlainText(note + QString::fromUtf8(file.readAll()));
    // The newest lines of a log are at its end.
    text_->moveCursor(QTextCursor::End);
}

QString FileViewer::shownText() const { return page_ ? page_->toPlainText() : text_->toPlainText(); }

void FileViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace corvane

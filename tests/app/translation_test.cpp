// The window's texts and the translation system. Under the
// pseudo-translation every text on screen (captions, buttons, group titles,
// menus, headers, tooltips, window titles, the image buttons' and tabs'
// captions) is marked, so none escaped translation; without one they are
// the English texts. With CORVANE_SHOTS_DIR set it saves pictures of the
// main window's pages, the options dialog, the History view and the
// Network Statistics sheets under the pseudo-translation.
#include <algorithm>

#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTranslator>
#include <QTreeWidget>

#include "core_texts.h"
#include "gui_fixture.h"
#include "history_view.h"
#include "host_options_dialog.h"
#include "host_tree.h"
#include "image_button.h"
#include "netstat_sheets.h"
#include "ping_page.h"
#include "skin_picture.h"
#include "skin_tab.h"
#include "tab_strip.h"
#include "text_fit.h"
#include "translation_loader.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kHost = QStringLiteral("127.0.0.1");

// Names of protocols and formats, which read the same in every language.
const QStringList kNames = {QStringLiteral("STARTTLS"), QStringLiteral("TLS"), QStringLiteral("JSON"),
                            QStringLiteral("ntfy")};

struct Shown {
    QString where; // object name and what kind of text
    QString text;
};

QString nameOf(const QObject* o) {
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// Words only: the dots between an address's boxes read the same in every language.
void add(QList<Shown>& out, const QObject* o, const char* kind, const QString& text) {
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
        out.append({nameOf(o) + QLatin1Char('/') + QLatin1String(kind), text});
}

void addActions(QList<Shown>& out, const QWidget* menu) {
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        add(out, a, "action", a->text());
        if (a->menu()) addActions(out, a->menu());
    }
}

// Every text `root` and the widgets in it show, with where it shows.
QList<Shown> shownTexts(QWidget* root) {
    QList<Shown> out;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (w->isWindow()) add(out, w, "window title", w->windowTitle());
        add(out, w, "tooltip", w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w)) add(out, w, "label", l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(out, w, "button", b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(out, w, "group title", g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->property("captionBox").toBool())
            add(out, w, "caption box", e->text());
        if (auto* p = qobject_cast<SkinPicture*>(w)) add(out, w, "caption", p->caption());
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                if (!kNames.contains(c->itemText(i))) add(out, w, "item", c->itemText(i));
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) add(out, w, "tab", t->tabText(i));
        if (auto* tree = qobject_cast<QTreeWidget*>(w); tree && !tree->isHeaderHidden())
            for (int c = 0; c < tree->columnCount(); ++c) add(out, w, "header", tree->headerItem()->text(c));
        if (auto* grid = qobject_cast<QTableWidget*>(w))
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->horizontalHeaderItem(c)) add(out, w, "header", grid->horizontalHeaderItem(c)->text());
        if (auto* chart = qobject_cast<QChartView*>(w)) {
            for (QAbstractSeries* s : chart->chart()->series()) add(out, s, "series", s->name());
            for (QAbstractAxis* a : chart->chart()->axes()) add(out, a, "axis", a->titleText());
        }
        if (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w)) addActions(out, w);
    }
    return out;
}

// The pseudo-translation's mark: a text starts with "[" (a mnemonic's & aside).
bool marked(const QString& text) { return QString(text).remove(QLatin1Char('&')).startsWith(QLatin1Char('[')); }

QString unmarked(const QList<Shown>& texts) {
    QStringList escaped;
    for (const Shown& s : texts)
        if (!marked(s.text)) escaped << s.where + QStringLiteral(": ") + s.text;
    return escaped.join(QLatin1Char('\n'));
}

// Boxes placed at fixed rectangles whose text is cut, or which run past
// the edge of what holds them (which then cuts them).
QStringList cut(const QList<QWidget*>& windows) {
    QStringList found;
    for (QWidget* window : windows)
        for (QWidget* box : window->findChildren<QWidget*>()) {
            QWidget* holder = box->parentWidget();
            if (holder->layout() || !textWidthNeeded(box)) continue;
            if (textWidthNeeded(box) > box->width())
                found << nameOf(box) + QStringLiteral(" needs %1, has %2").arg(textWidthNeeded(box)).arg(box->width());
            else if (box->x() + box->width() > holder->width())
                found << nameOf(box) + QStringLiteral(" runs past %1 by %2")
                                           .arg(nameOf(holder))
                                           .arg(box->x() + box->width() - holder->width());
        }
    return found;
}

void save(const QPixmap& shot, const QString& name) {
    const QString dir = qEnvironmentVariable("CORVANE_SHOTS_DIR");
    if (dir.isEmpty()) return;
    const QString file = QDir(dir).filePath(name);
    QVERIFY(shot.save(file));
    qInfo("picture in %s", qPrintable(file));
}

} // namespace

class TranslationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiFixture> fx;
    QList<QTranslator*> translators;

    // The window with every page built, the options dialog, the History
    // view and the Network Statistics window, as the operator opens them.
    struct Windows {
        std::unique_ptr<MainWindow> main;
        std::unique_ptr<HostOptionsDialog> options;
        HistoryView* history = nullptr;
        QWidget* netstat = nullptr;
        QList<QWidget*> all() const { return {main.get(), options.get(), history, netstat}; }
    };

    Windows open() {
        Windows w;
        w.main = fx->makeWindow();
        w.main->show();
        w.options = std::make_unique<HostOptionsDialog>(*fx->context, kHost, HostOptionsDialog::linksOf(*w.main));
        w.options->prepareMode(std::nullopt);
        w.options->show();
        w.history = HistoryView::showFor(w.main.get(), *fx->context, kHost);
        w.main->NetworkStatistics1->trigger();
        w.netstat = w.main->netStatSheets()->window();
        return w;
    }

    QList<Shown> everything(const Windows& w) {
        QList<Shown> texts;
        for (QWidget* window : w.all()) texts += shownTexts(window);
        // The host list's pop-up menu belongs to no window until it opens.
        texts += shownTexts(w.main->hostTree()->TreePopup);
        return texts;
    }

private slots:
    void init() { fx = std::make_unique<GuiFixture>(); }
    void cleanup() {
        qDeleteAll(translators);
        translators.clear();
        fx.reset();
    }

    void withoutTranslationTheTextsAreEnglish() {
        const Windows w = open();
        const QList<Shown> texts = everything(w);
        for (const Shown& s : texts) QVERIFY2(!marked(s.text), qPrintable(s.where + QStringLiteral(": ") + s.text));
        QCOMPARE(w.main->help2->text(), QStringLiteral("Help  Topics"));
        QCOMPARE(w.main->File1->title(), QStringLiteral("&File"));
        QCOMPARE(w.options->windowTitle(), QStringLiteral("Options - 127.0.0.1"));
        QCOMPARE(shownText("IP Error!"), QStringLiteral("IP Error!"));
        // Every English text fits the box it was designed for: fitting the
        // texts moves nothing.
        const QStringList tight = cut(w.all());
        QVERIFY2(tight.isEmpty(), qPrintable(tight.join(QLatin1Char('\n'))));
    }

    void underThePseudoTranslationEveryTextIsMarked() {
        translators = installTranslations(QStringLiteral("pseudo"));
        QCOMPARE(translators.size(), 1);
        const Windows w = open();
        const QList<Shown> texts = everything(w);
        QVERIFY2(texts.size() > 200, qPrintable(QString::number(texts.size())));
        const QString escaped = unmarked(texts);
        QVERIFY2(escaped.isEmpty(), qPrintable(QStringLiteral("not translated:\n") + escaped));
        // Lengthened, with double spaces, mnemonics and place markers kept.
        QCOMPARE(w.main->help2->text(), QStringLiteral("[Hélp  Tópíçs ~~]"));
        QCOMPARE(w.main->File1->title(), QStringLiteral("[&Fílé ~]"));
        QCOMPARE(w.options->windowTitle(), QStringLiteral("[Óptíóñs - 127.0.0.1 ~~]"));
        // Longer texts grew their boxes: none is cut.
        const QStringList tight = cut(w.all());
        QVERIFY2(tight.isEmpty(), qPrintable(QStringLiteral("cut:\n") + tight.join(QLatin1Char('\n'))));
        // The core's fixed texts the window shows.
        QCOMPARE(shownText("IP Error!"), QStringLiteral("[ÍP Érrór! ~]"));
        QCOMPARE(shownText("'70000' is not a valid port"), QStringLiteral("'70000' is not a valid port"));
    }

    // A refusal the core words reaches the operator translated.
    void aRefusalOfTheCoreIsShownTranslated() {
        translators = installTranslations(QStringLiteral("pseudo"));
        auto w = fx->makeWindow();
        w->show();
        w->pingPage()->edtHost->setText(QStringLiteral("127.0.0.300"));
        w->pingPage()->ImgPing->press();
        QTRY_COMPARE(int(fx->prompter.messages().size()), 1);
        QCOMPARE(QString::fromStdString(fx->prompter.messages().front()), QStringLiteral("[ÍP Érrór! ~]"));
    }

    // Pictures for a person to look at; nothing is checked here.
    void picturesUnderThePseudoTranslation() {
        if (qEnvironmentVariableIsEmpty("CORVANE_SHOTS_DIR")) QSKIP("CORVANE_SHOTS_DIR not set");
        translators = installTranslations(QStringLiteral("pseudo"));
        const Windows w = open();
        const std::vector<SkinTab*>& tabs = w.main->tabStrip()->tabs();
        for (size_t i = 0; i < tabs.size(); ++i) {
            tabs[i]->choose();
            QCoreApplication::processEvents();
            save(w.main->grab(), QStringLiteral("pseudo-main-%1.png").arg(i + 1));
        }
        save(w.options->grab(), QStringLiteral("pseudo-options.png"));
        save(w.history->grab(), QStringLiteral("pseudo-history.png"));
        save(w.netstat->grab(), QStringLiteral("pseudo-netstat.png"));
    }
};

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"

// Fonts at 144 dpi without scaling the window: every placed control grows
// with the text, so no caption, label, button or tab is cut, and the
// window and the options dialog grow by the same factor.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "font_scale.h"
#include "gui_fixture.h"
#include "host_options_dialog.h"
#include "host_tree.h"
#include "image_button.h"
#include "main_window.h"
#include "skin_tab.h"
#include "tab_strip.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Texts wider than the room their control gives them, with where they are.
QStringList cutTexts(QWidget* root) {
    QStringList cut;
    auto check = [&](QWidget* w, const QString& text, int room) {
        if (text.isEmpty() || !w->isVisibleTo(root)) return;
        const int needed = w->fontMetrics().horizontalAdvance(text);
        if (needed > room)
            cut << QStringLiteral("%1 \"%2\" needs %3 of %4").arg(w->objectName(), text).arg(needed).arg(room);
    };
    const int box = scaled(18); // a check box's or radio button's indicator and its gap
    for (QLabel* l : root->findChildren<QLabel*>()) check(l, l->text().remove(QLatin1Char('&')), l->contentsRect().width());
    for (QCheckBox* c : root->findChildren<QCheckBox*>()) check(c, c->text().remove(QLatin1Char('&')), c->width() - box);
    for (QRadioButton* r : root->findChildren<QRadioButton*>()) check(r, r->text(), r->width() - box);
    for (QLineEdit* e : root->findChildren<QLineEdit*>())
        if (e->property("captionBox").toBool()) check(e, e->text(), e->width() - 4);
    for (ImageButton* b : root->findChildren<ImageButton*>()) check(b, b->accessibleName(), b->width() - 4);
    for (SkinTab* t : root->findChildren<SkinTab*>()) check(t, t->accessibleName(), t->width() - 4);
    for (QGroupBox* g : root->findChildren<QGroupBox*>()) check(g, g->title(), g->width() - scaled(16));
    return cut;
}

} // namespace

class LargeFontTest : public QObject {
    Q_OBJECT

private slots:
    void fontsDrawOneAndAHalfTimesLarger() {
        QCOMPARE(fontScale(), 1.5);
        GuiFixture fx;
        auto w = fx.makeWindow();
        // The built client area of 760 by 405 pixels, one and a half times.
        QCOMPARE(w->centralWidget()->minimumSize(), QSize(1140, 608));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (int page : {0, 1, 2, 3}) {
            w->tabStrip()->tabs()[size_t(page)]->choose();
            QCoreApplication::processEvents();
            const QStringList cut = cutTexts(w.get());
            QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(page) + cut.join(QStringLiteral("; "))));
        }
    }

    void optionsDialogGrowsWithItsText() {
        GuiFixture fx;
        auto w = fx.makeWindow();
        HostOptionsDialog d(*fx.context, QStringLiteral("fd00::1"), HostOptionsDialog::linksOf(*w), w.get());
        QCOMPARE(d.size(), QSize(978, 510)); // 652 by 340, one and a half times
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QStringList cut = cutTexts(&d);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

int main(int argc, char** argv) {
    // Before the application reads them: fonts at 144 dpi, the window not
    // scaled (with scaling on, Qt would scale the whole window instead).
    qputenv("QT_FONT_DPI", "144");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    LargeFontTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "large_font_test.moc"

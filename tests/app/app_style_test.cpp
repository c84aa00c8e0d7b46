// The window's own looks, drawn by the application style: a group box
// framed in light blue with its title standing on the line, and a tinted
// caption box. Each is painted into a picture and read back.
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QtTest>

#include "app_style.h"
#include "page_panel.h"

using namespace corvane;

class AppStyleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new AppStyle); }

    void groupBoxFrameAndTitle() {
        QWidget host;
        host.resize(200, 100);
        auto* box = new QGroupBox(QStringLiteral("Monitor"), &host);
        box->setGeometry(0, 0, 200, 100);
        const QImage picture = host.grab().toImage();
        const QColor line(0xa7, 0xb6, 0xd2), fill(0xf7, 0xf9, 0xfd);
        QCOMPARE(picture.pixelColor(100, 60), fill);   // inside
        QCOMPARE(picture.pixelColor(0, 60), line);     // left edge
        QCOMPARE(picture.pixelColor(199, 60), line);   // right edge
        QCOMPARE(picture.pixelColor(100, 99), line);   // bottom edge
        QCOMPARE(picture.pixelColor(150, 7), line);    // top line, right of the title
        // The line stops where the title stands on it: no line colour
        // along the title, some dark title text there instead.
        const int titleEnd = 8 + box->fontMetrics().horizontalAdvance(box->title()) + 6;
        bool lineUnderTitle = false, text = false;
        for (int x = 12; x < titleEnd - 2; ++x) {
            lineUnderTitle |= picture.pixelColor(x, 7) == line;
            for (int y = 0; y < box->fontMetrics().height(); ++y) text |= picture.pixelColor(x, y).lightness() < 120;
        }
        QVERIFY(!lineUnderTitle);
        QVERIFY(text);
    }

    void captionBoxIsTinted() {
        QWidget host;
        host.resize(60, 30);
        QLineEdit* caption = makeCaptionBox(QStringLiteral("Caption"), QStringLiteral("IP:"), {0, 0, 40, 21}, &host);
        const QImage picture = host.grab().toImage();
        QCOMPARE(picture.pixelColor(0, 10), QColor(0xa7, 0xb6, 0xd2));
        QCOMPARE(picture.pixelColor(2, 2), QColor(0xdf, 0xe6, 0xf3));
        QCOMPARE(caption->palette().color(QPalette::Text), QColor(0x1b, 0x2a, 0x59));
        // An ordinary box keeps the platform's look.
        QLineEdit plain(&host);
        plain.setGeometry(0, 0, 40, 21);
        QVERIFY(plain.grab().toImage().pixelColor(2, 2) != QColor(0xdf, 0xe6, 0xf3));
    }
};

QTEST_MAIN(AppStyleTest)
#include "app_style_test.moc"

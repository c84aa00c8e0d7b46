#include "skin.h"

#include <map>

#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Resources of a static library must be registered by hand.
static void initSkinResources() { Q_INIT_RESOURCE(skin); }
static void initDesktopResources() { Q_INIT_RESOURCE(desktop); }

namespace corvane {

QSvgRenderer& skinRenderer(const QString& name) {
    // Kept for the whole process on purpose: they must not be destroyed
    // after the application object at exit.
    static auto* cache = new std::map<QString, QSvgRenderer*>;
    static bool loaded = (initSkinResources(), true);
    (void)loaded;
    QSvgRenderer*& slot = (*cache)[name];
    if (!slot) slot = new QSvgRenderer(QStringLiteral(":/skin/%1.svg").arg(name));
    return *slot;
}

QIcon skinIcon(const QString& name) {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        skinRenderer(name).render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon programIcon() {
    static bool loaded = (initDesktopResources(), true);
    (void)loaded;
    // The same picture as the desktop menu's entry.
    return QIcon(QStringLiteral(":/desktop/corvane.svg"));
}

QIcon ballIcon(int index) {
    static const char* names[] = {"ball_green", "ball_magenta", "ball_yellow"};
    if (index < 0 || index > 2) return {};
    static auto* icons = new QIcon[3];
    QIcon& icon = icons[index];
    if (icon.isNull()) {
        // Rendered at 1x, 2x and 3x so lists stay crisp on high-DPI screens.
        for (int scale = 1; scale <= 3; ++scale) {
            QPixmap pm(16 * scale, 16 * scale);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            skinRenderer(QString::fromLatin1(names[index])).render(&p);
            p.end();
            pm.setDevicePixelRatio(scale);
            icon.addPixmap(pm);
        }
    }
    return icon;
}

QFont uiFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    return font;
}

QFont uiBoldFont() {
    QFont font = uiFont();
    font.setBold(true);
    return font;
}

} // namespace corvane

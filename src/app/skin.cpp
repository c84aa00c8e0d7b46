#include "skin.h"

#include <map>
#include <tuple>

#include <QApplication>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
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

namespace {
QPixmap drawn(QSvgRenderer& renderer, QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    p.end();
    return pm;
}

// A skin picture as an icon, drawn on demand at each size asked for.
class SkinIconEngine : public QIconEngine {
public:
    explicit SkinIconEngine(QString name) : name_(std::move(name)) {}

    QIconEngine* clone() const override { return new SkinIconEngine(name_); }
    QString key() const override { return QStringLiteral("corvane-skin"); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(16, 16)}; }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        auto found = drawn_.find({size.width(), size.height(), int(mode)});
        if (found != drawn_.end()) return found->second;
        QPixmap pm = drawn(skinRenderer(name_), size);
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        drawn_[{size.width(), size.height(), int(mode)}] = pm;
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal scale = painter->device()->devicePixelRatio();
        QPixmap pm = pixmap(rect.size() * scale, mode, state);
        pm.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, pm);
    }

private:
    QString name_;
    std::map<std::tuple<int, int, int>, QPixmap> drawn_;
};
} // namespace

QIcon programIcon() {
    // The same picture as the desktop menu's entry, drawn once here: a file
    // icon would have Qt load its image and icon plugins at start, and the
    // window system asks for every size an SVG icon offers.
    static auto* icon = [] {
        initDesktopResources();
        QSvgRenderer renderer(QStringLiteral(":/desktop/corvane.svg"));
        auto* drawnIcon = new QIcon;
        for (int side : {16, 24, 32, 48, 64}) drawnIcon->addPixmap(drawn(renderer, QSize(side, side)));
        return drawnIcon;
    }();
    return *icon;
}

QIcon ballIcon(int index) {
    static const char* names[] = {"ball_green", "ball_magenta", "ball_yellow"};
    if (index < 0 || index > 2) return {};
    // Drawn at the size and scale a list asks for, when it first paints
    // one: crisp on high-DPI screens, and nothing drawn before the window shows.
    static auto* icons = new QIcon[3];
    QIcon& icon = icons[index];
    if (icon.isNull()) icon = QIcon(new SkinIconEngine(QString::fromLatin1(names[index])));
    return icon;
}

QFont uiFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // 11 pixels at 96 dpi; in points, so a larger font DPI draws it larger.
    font.setPointSizeF(8.25);
    return font;
}

QFont uiBoldFont() {
    QFont font = uiFont();
    font.setBold(true);
    return font;
}

} // namespace corvane

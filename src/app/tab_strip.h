#pragma once
// The strip of skinned tabs above the page panels (PanelTab). It keeps the
// rules between tabs: hovering one ends the hover of the others that are
// not selected, pressing one deselects the rest, and activating one shows
// its panel alone, with updates of the page area suspended meanwhile.
// Pointer moves over the window's background end the hover of every tab
// that is not selected (watchBackground).
#include <vector>

#include <QWidget>

namespace corvane {

class SkinTab;

class TabStrip : public QWidget {
    Q_OBJECT
public:
    // `pageArea` holds the page panels (PanelTotal).
    TabStrip(QWidget* pageArea, QWidget* parent = nullptr);

    // Adds a tab at x in the strip, leading to `panel` (which may come later, by setPanel).
    SkinTab* addTab(const QString& baseName, const QString& caption, int x, int width,
                    QWidget* panel);
    void setPanel(size_t tab, QWidget* panel);
    // The page `tab` leads to; none while it is not built.
    QWidget* panelOf(const SkinTab* tab) const;
    // The tab's page is the one on top (what assistive tools call selected).
    bool showsPageOf(const SkinTab* tab) const;
    void watchBackground(QWidget* widget);
    void showUnselectedNormal();
    // Shows `panel` alone, as a click on its tab does.
    void showPage(QWidget* panel);

    const std::vector<SkinTab*>& tabs() const { return tabs_; }

signals:
    void pageShown(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* pageArea_;
    std::vector<SkinTab*> tabs_;
    std::vector<QWidget*> panels_;
};

} // namespace corvane

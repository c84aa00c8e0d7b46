#pragma once
// The thin flat strip along the top of a list's group box that empties the list.
#include <QToolButton>

namespace corvane {

class ClearStrip : public QToolButton {
    Q_OBJECT
public:
    ClearStrip(const QString& name, QWidget* parent = nullptr);
    static constexpr int kHeight = 9;

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace corvane

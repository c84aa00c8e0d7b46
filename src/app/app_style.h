#pragma once
// The application's style: the platform's, with a 100 ms hint pause.
#include <QProxyStyle>

namespace corvane {

class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace corvane

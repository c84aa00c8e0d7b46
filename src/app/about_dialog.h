#pragma once
// The about box: the product's name and version, closed by its Exit button.
#include <QDialog>

class QPushButton;

namespace corvane {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    QPushButton* BtnExit;
};

} // namespace corvane

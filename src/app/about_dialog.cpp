#include "about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_info.h"
#include "find_computer_animation.h"
#include "skin.h"

namespace corvane {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(tr("About"));
    setModal(true);
    setFont(uiFont());

    auto* picture = new FindComputerAnimation(this);
    picture->setFixedSize(48, 48);
    auto* name = new QLabel(tr("%1 Ver %2").arg(QLatin1String(kProductName), QLatin1String(kProductVersion)), this);
    name->setObjectName(QStringLiteral("LabelProduct"));
    QFont big = uiBoldFont();
    big.setPointSizeF(12); // 16 pixels at 96 dpi
    name->setFont(big);
    name->setStyleSheet(QStringLiteral("color: #1b2a59;"));
    auto* text = new QLabel(tr("Host monitor, ping and port scanner\nfor one operator."), this);
    BtnExit = new QPushButton(tr("Exit"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setDefault(true);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::accept);

    auto* words = new QVBoxLayout;
    words->addWidget(name);
    words->addWidget(text);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(words);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtnExit);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addSpacing(8);
    all->addLayout(bottom);
    setFixedSize(sizeHint());
}

} // namespace corvane

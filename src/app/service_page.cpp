#include "service_page.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include "find_computer_animation.h"
#include "image_button.h"
#include "image_button_row.h"

namespace corvane {

ServicePage::ServicePage(AppContext& context, QWidget* parent)
    : PagePanel(context, QStringLiteral("PanelServiceScan"), parent) {
    GroupBox7 = makeGroup(QStringLiteral("GroupBox7"), QStringLiteral("Service"), {4, 2, 526, 80}, this);
    auto label = [this](const char* name, const char* text, QRect geometry) {
        auto* l = new QLabel(QString::fromLatin1(text), GroupBox7);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        return l;
    };
    label("LabelFrom", "From:", {8, 22, 36, 22});
    label("LabelTo", "To:", {8, 50, 36, 22});
    const int xs[] = {44, 98, 152, 206};
    EdtFromA = makeOctet("EdtFromA", 255, 0, xs[0], 22);
    EdtFromB = makeOctet("EdtFromB", 255, 0, xs[1], 22);
    EdtFromC = makeOctet("EdtFromC", 255, 0, xs[2], 22);
    EdtFromD = makeOctet("EdtFromD", 254, 1, xs[3], 22);
    EdtToA = makeOctet("EdtToA", 255, 0, xs[0], 50);
    EdtToB = makeOctet("EdtToB", 255, 0, xs[1], 50);
    EdtToC = makeOctet("EdtToC", 255, 0, xs[2], 50);
    EdtToD = makeOctet("EdtToD", 254, 254, xs[3], 50);
    for (QSpinBox* follower : {EdtToA, EdtToB, EdtToC}) follower->setEnabled(false);
    // The dots between the octets.
    for (int i = 0; i < 3; ++i)
        for (int y : {22, 50}) {
            auto* dot = new QLabel(QStringLiteral("."), GroupBox7);
            dot->setAlignment(Qt::AlignCenter);
            dot->setGeometry(xs[i] + 48, y, 6, 22);
        }
    connect(EdtFromA, &QSpinBox::textChanged, this, &ServicePage::EdtFromAChange);
    connect(EdtFromB, &QSpinBox::textChanged, this, &ServicePage::EdtFromBChange);
    connect(EdtFromC, &QSpinBox::textChanged, this, &ServicePage::EdtFromCChange);

    serviceButtons = new ImageButtonRow(this);
    struct Spec { ImageButton** slot; const char* name; const char* caption; void (ServicePage::*handler)(); };
    const Spec specs[] = {
        {&ImgServiceScan, "ImgServiceScan", "Start", &ServicePage::ImgServiceScanEnterClick},
        {&ImgServiceScanStop, "ImgServiceScanStop", "Stop", &ServicePage::ImgServiceScanStopEnterClick},
        {&ImgServiceScanOption, "ImgServiceScanOption", "Option", &ServicePage::ImgServiceScanOptionEnterClick},
    };
    int x = 276;
    for (const Spec& s : specs) {
        const QString name = QString::fromLatin1(s.name);
        auto* button = new ImageButton(name, name + QStringLiteral("Enter"), name + QStringLiteral("Click"),
                                       QString::fromLatin1(s.caption), GroupBox7);
        button->move(x, 22);
        x += ImageButton::kWidth + 4;
        connect(button, &ImageButton::clicked, this, s.handler);
        serviceButtons->addButton(button);
        *s.slot = button;
    }
    serviceButtons->addBackground(GroupBox7);
    AniScanService = new FindComputerAnimation(GroupBox7);
    AniScanService->setObjectName(QStringLiteral("AniScanService"));
    AniScanService->setGeometry(462, 25, 16, 16);

    sgrid = new QTableWidget(1, 1, this);
    sgrid->setObjectName(QStringLiteral("sgrid"));
    sgrid->setGeometry(4, 86, 526, 248);
    sgrid->horizontalHeader()->hide();
    sgrid->verticalHeader()->hide();
    sgrid->horizontalHeader()->setDefaultSectionSize(50);
    sgrid->verticalHeader()->setDefaultSectionSize(20);
    sgrid->verticalHeader()->setMinimumSectionSize(20);
}

QSpinBox* ServicePage::makeOctet(const char* name, int maximum, int value, int x, int y) {
    auto* box = new QSpinBox(GroupBox7);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, maximum);
    box->setValue(value);
    if (auto* edit = box->findChild<QLineEdit*>()) edit->setMaxLength(3);
    box->setGeometry(x, y, 48, 22);
    return box;
}

void ServicePage::CreateServiceLists() {}

void ServicePage::ImgServiceScanEnterClick() {}

void ServicePage::ImgServiceScanStopEnterClick() {}

void ServicePage::ImgServiceScanOptionEnterClick() {}

void ServicePage::EdtFromAChange() { EdtToA->setValue(EdtFromA->value()); }

void ServicePage::EdtFromBChange() { EdtToB->setValue(EdtFromB->value()); }

void ServicePage::EdtFromCChange() { EdtToC->setValue(EdtFromC->value()); }

} // namespace corvane

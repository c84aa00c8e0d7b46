#include "service_choice_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "font_scale.h"
#include "image_button.h"
#include "image_button_row.h"
#include "skin.h"
#include "skin_picture.h"
#include "window_placement.h"

namespace corvane {

namespace {
constexpr int kTitleHeight = 30;
constexpr int kFrameWidth = 9;
constexpr int kButtonWidth = 48;
constexpr int kButtonHeight = 21;
constexpr int kButtonY = 283;
constexpr int kColumnX[3] = {23, 152, 281};
constexpr int kSelectAllY = 38;
constexpr int kFirstServiceY = 60;
constexpr int kServiceSpacing = 16;
constexpr int kColumnWidth = 113;
// Drawn at 240 of 255.
constexpr double kOpacity = 240.0 / 255.0;

int columnIndex(char column) { return column - 'A'; }
} // namespace

ServiceChoiceDialog::ServiceChoiceDialog(ServiceLists& lists, QWidget* parent) : QDialog(parent), lists_(lists) {
    setObjectName(QStringLiteral("ServiceFrm"));
    setWindowTitle(tr("Service Option"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFont(uiFont());
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    buildFrame();
    buildColumns();
    ImgOK = makeButton("ImgOK", QT_TR_NOOP("OK"), 332);
    ImgExit = makeButton("ImgExit", QT_TR_NOOP("Exit"), 384);
    connect(ImgOK, &ImageButton::clicked, this, &ServiceChoiceDialog::onOkPressed);
    connect(ImgExit, &ImageButton::clicked, this, &ServiceChoiceDialog::onExitPressed);
    buttonRow = new ImageButtonRow(this);
    buttonRow->addButton(ImgOK);
    buttonRow->addButton(ImgExit);
    // The dialog itself is the row's background.
    buttonRow->addBackground(this);
    scaleBuiltGeometry(this, true);

    FormCreate();
}

void ServiceChoiceDialog::FormCreate() {
    setWindowOpacity(kOpacity);
    if (QScreen* s = screen()) move(windowPlacement(s->geometry().size(), size()));
    // The outline: the full rectangle with each corner pixel cut, as an
    // ellipse of 2 by 2 pixels cuts it.
    QRegion outline(rect());
    const int r = width() - 1, b = height() - 1;
    for (QPoint corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
        outline -= QRegion(corner.x(), corner.y(), 1, 1);
    setMask(outline);
}

void ServiceChoiceDialog::buildFrame() {
    titleStrip = buildSkinFrame(this, kClientWidth, kClientHeight, kTitleHeight, kFrameWidth, kFrameWidth).title;
    auto* right = new SkinPicture(QStringLiteral("frame_side"), this);
    right->setObjectName(QStringLiteral("Image4"));
    right->setGeometry(kClientWidth - kFrameWidth, kTitleHeight, kFrameWidth,
                       kClientHeight - kTitleHeight - kFrameWidth);

    Label1 = new QLabel(tr("Service Option"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title = uiBoldFont();
    title.setPointSizeF(12); // 16 pixels at 96 dpi
    Label1->setFont(title);
    Label1->setStyleSheet(QStringLiteral("color: #000080;"));
    Label1->setGeometry(12, 3, 200, 24);
    // Dragging the title moves the dialog, as its caption bar would.
    titleStrip->installEventFilter(this);
    Label1->installEventFilter(this);
}

void ServiceChoiceDialog::buildColumns() {
    QCheckBox** selectAll[3] = {&ChkA, &ChkB, &ChkC};
    void (ServiceChoiceDialog::*handlers[3])() = {&ServiceChoiceDialog::onGroupABoxClicked, &ServiceChoiceDialog::onGroupBBoxClicked,
                                          &ServiceChoiceDialog::onGroupCBoxClicked};
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(kSelectAllNames[i].data(), kSelectAllNames[i].size());
        auto* box = new QCheckBox(QString(QChar(u'A' + i)), this);
        box->setObjectName(name);
        box->setGeometry(kColumnX[i], kSelectAllY, 60, 16);
        connect(box, &QCheckBox::clicked, this, handlers[i]);
        *selectAll[i] = box;
        boxes_.push_back(box);
        // The thin line under the select-all box.
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("PanelLine") + QChar(u'A' + i));
        line->setFrameShape(QFrame::StyledPanel);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(kColumnX[i], kSelectAllY + 17, kColumnWidth, 3);
    }
    // Rows per column: a caption may run into the next column where that
    // column has no box on its row.
    int rows[3] = {};
    for (const ServiceSpec& service : serviceTable())
        rows[columnIndex(service.column)] = std::max(rows[columnIndex(service.column)], service.row + 1);
    for (const ServiceSpec& service : serviceTable()) {
        const QString name = QString::fromLatin1(service.component.data(), service.component.size());
        auto* box = new QCheckBox(QString::fromLatin1(service.caption.data(), service.caption.size()), this);
        box->setObjectName(name);
        box->setProperty("port", service.port);
        const int column = columnIndex(service.column);
        const int x = kColumnX[column];
        int room = kClientWidth - kFrameWidth - 2 - x;
        for (int next = column + 1; next < 3; ++next)
            if (service.row < rows[next]) {
                room = kColumnX[next] - 4 - x;
                break;
            }
        // A caption longer than its room keeps the dialog's font and ends
        // in "..." (a squeezed, smaller font read badly); its tooltip gives
        // it whole. The service's name itself comes from the table.
        if (box->sizeHint().width() > room) {
            const QString whole = box->text();
            const int indicator = box->sizeHint().width() - box->fontMetrics().horizontalAdvance(whole);
            box->setText(box->fontMetrics().elidedText(whole, Qt::ElideRight, room - indicator));
            box->setToolTip(whole);
        }
        box->setGeometry(x, kFirstServiceY + service.row * kServiceSpacing, std::min(box->sizeHint().width(), room), 16);
        const std::string component(service.component);
        connect(box, &QCheckBox::clicked, this,
                [this, component](bool checked) { selection_.setChecked(component, checked); });
        boxes_.push_back(box);
    }
}

ImageButton* ServiceChoiceDialog::makeButton(const char* name, const char* caption, int x) {
    const QString normal = QString::fromLatin1(name);
    auto* button = new ImageButton(normal, normal + QStringLiteral("Enter"), normal + QStringLiteral("Click"),
                                   tr(caption), this);
    // The dialog's buttons are a little smaller than the pages'.
    button->setFixedSize(kButtonWidth, kButtonHeight + 1);
    button->normalPicture()->setGeometry(0, 0, kButtonWidth, kButtonHeight);
    button->hoverPicture()->setGeometry(0, 0, kButtonWidth, kButtonHeight);
    button->pressedPicture()->setGeometry(0, 1, kButtonWidth, kButtonHeight);
    button->move(x, kButtonY);
    return button;
}

QCheckBox* ServiceChoiceDialog::box(const QString& name) const {
    for (QCheckBox* b : boxes_)
        if (b->objectName() == name) return b;
    return nullptr;
}

void ServiceChoiceDialog::selectAll(QCheckBox* selectAllBox) {
    const std::string name = selectAllBox->objectName().toStdString();
    selection_.setChecked(name, selectAllBox->isChecked());
    selection_.selectAll(name);
    showSelection();
}

void ServiceChoiceDialog::showSelection() {
    for (QCheckBox* b : boxes_) b->setChecked(selection_.isChecked(b->objectName().toStdString()));
}

void ServiceChoiceDialog::onGroupABoxClicked() { selectAll(ChkA); }
void ServiceChoiceDialog::onGroupBBoxClicked() { selectAll(ChkB); }
void ServiceChoiceDialog::onGroupCBoxClicked() { selectAll(ChkC); }

void ServiceChoiceDialog::onOkPressed() {
    lists_ = selection_.chosen();
    accept();
}

void ServiceChoiceDialog::onExitPressed() { reject(); }

bool ServiceChoiceDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && (watched == titleStrip || watched == Label1)) {
        if (QWindow* w = windowHandle()) w->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ServiceChoiceDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // A thin outline, so the borderless dialog stands off the window behind it.
    QPainter p(this);
    p.setPen(QColor(0x3c, 0x5a, 0x8a));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace corvane

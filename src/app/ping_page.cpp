#include "ping_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "text_fit.h"
#include "core_texts.h"
#include "clear_strip.h"
#include "find_computer_animation.h"
#include "image_button.h"
#include "image_button_row.h"
#include "masked_number_edit.h"
#include "monitor/monitor_sink.h"
#include "coordinator/coordinator.h"
#include "skin.h"
#include "sortable_list.h"
#include "up_down.h"

namespace corvane {

PingPage::PingPage(AppContext& context, QWidget* parent)
    : PagePanel(context, QStringLiteral("PanelPing"), parent) {
    try {
        monitorSettings_ = loadMonitorSettings(context.settings);
    } catch (const std::exception&) {
        // An unreadable store: the defaults, as the Part's boxes start.
    }
    setPreferredFamily(monitorSettings_.addressFamily);
    buildPingGroup();
    buildMonitorGroup();
    buildTimeOutGroup();
    buildOptionGroup();
    pingButtons->addBackground(GroupBox4);
    pingButtons->addBackground(GroupBox2);
    // Every change of an option box goes to the snapshot the engines read.
    for (QLineEdit* box : {edtHost, static_cast<QLineEdit*>(EdtMsec), static_cast<QLineEdit*>(EdtDegree),
                           static_cast<QLineEdit*>(EdtTime)})
        connect(box, &QLineEdit::textChanged, this, &PingPage::pushOptions);
    for (QCheckBox* box : {ChkTime, ChkSound}) connect(box, &QCheckBox::toggled, this, &PingPage::pushOptions);
    connect(CboSound, &QComboBox::currentTextChanged, this, &PingPage::pushOptions);
    fitAllRowsToTexts(this);
}

PingPage::~PingPage() = default;

void PingPage::buildPingGroup() {
    GroupBox4 = makeGroup(QStringLiteral("GroupBox4"), tr("Ping"), {4, 2, 526, 56}, this);
    makeCaptionBox(QStringLiteral("PingIPCaption"), tr("IP:"), {8, 22, 24, 22}, GroupBox4);
    edtHost = makeEdit(QStringLiteral("edtHost"), {32, 22, 120, 22}, GroupBox4);
    // Pointing at the host box is enough to type into it.
    edtHost->setMouseTracking(true);
    edtHost->installEventFilter(this);

    pingButtons = new ImageButtonRow(this);
    struct ButtonSpec { ImageButton** slot; const char* name; const char* caption; void (PingPage::*handler)(); };
    const ButtonSpec buttons[] = {
        {&ImgPing, "ImgPing", QT_TR_NOOP("Ping"), &PingPage::onPingPressed},
        {&ImgStop, "ImgStop", QT_TR_NOOP("Stop"), &PingPage::onStopPressed},
        {&ImgPingAll, "ImgPingAll", QT_TR_NOOP("Ping All"), &PingPage::onPingAllPressed},
        {&ImgStopAll, "ImgStopAll", QT_TR_NOOP("Stop All"), &PingPage::onStopAllPressed},
    };
    int x = 160;
    for (const ButtonSpec& s : buttons) {
        const QString name = QString::fromLatin1(s.name);
        auto* button = new ImageButton(name, name + QStringLiteral("Enter"), name + QStringLiteral("Click"),
                                       tr(s.caption), GroupBox4);
        button->move(x, 22);
        x += ImageButton::kWidth + 4;
        connect(button, &ImageButton::clicked, this, s.handler);
        pingButtons->addButton(button);
        *s.slot = button;
    }

    AniPing = new FindComputerAnimation(GroupBox4);
    AniPing->setObjectName(QStringLiteral("AniPing"));
    AniPing->setGeometry(402, 16, 34, 34);

    LabelSystem = new QLabel(GroupBox4);
    LabelSystem->setObjectName(QStringLiteral("LabelSystem"));
    LabelSystem->setFont(uiBoldFont());
    LabelSystem->setGeometry(440, 22, 82, 22);
}

void PingPage::buildMonitorGroup() {
    GroupBox2 = makeGroup(QStringLiteral("GroupBox2"), tr("Monitor"), {4, 60, 526, 184}, this);
    SpeedButton2 = new ClearStrip(QStringLiteral("SpeedButton2"), GroupBox2);
    SpeedButton2->setGeometry(8, 18, 510, ClearStrip::kHeight);
    SpeedButton2->setAccessibleName(tr("Clear the Monitor list"));
    connect(SpeedButton2, &ClearStrip::clicked, this, &PingPage::onClearMonitorListPressed);

    StatListView = new QTreeWidget(GroupBox2);
    StatListView->setObjectName(QStringLiteral("StatListView"));
    StatListView->setAccessibleName(tr("Monitor"));
    StatListView->setGeometry(8, 28, 510, 150);
    StatListView->setRootIsDecorated(false);
    StatListView->setUniformRowHeights(true);
    StatListView->setIconSize(QSize(16, 16));
    StatListView->setHeaderLabels({tr("IP Address"), tr("Reserved"),
                                   tr("RRT"), tr("TTL"), tr("Time"),
                                   tr("Date")});
    const int widths[] = {140, 100, 80, 60, 80, 80};
    for (int c = 0; c < 6; ++c) StatListView->setColumnWidth(c, widths[c]);
    StatListView->header()->setStretchLastSection(false);
    // Rows keep the order they came in until a header click sorts them.
    sortOnHeaderClick(StatListView, false);
    connect(StatListView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { emit historyRequested(row->text(0)); });
}

void PingPage::buildTimeOutGroup() {
    GroupBox1 = makeGroup(QStringLiteral("GroupBox1"), tr("Time out"), {4, 246, 186, 89}, this);
    SpeedButton1 = new ClearStrip(QStringLiteral("SpeedButton1"), GroupBox1);
    SpeedButton1->setGeometry(8, 18, 170, ClearStrip::kHeight);
    SpeedButton1->setAccessibleName(tr("Clear the Time out list"));
    connect(SpeedButton1, &ClearStrip::clicked, this, &PingPage::onClearTracePressed);

    ListBox2 = new QListWidget(GroupBox1);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setAccessibleName(tr("Time out"));
    ListBox2->setGeometry(8, 28, 170, 55);
    // A failing host is seen here, not in the Monitor list (each pass clears
    // that): its history opens from here too.
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* line) {
        const QString host = line->data(kLineHostRole).toString();
        if (!host.isEmpty()) emit historyRequested(host);
    });
}

void PingPage::buildOptionGroup() {
    GroupBox8 = makeGroup(QStringLiteral("GroupBox8"), tr("Option"), {194, 246, 336, 89}, this);
    auto label = [this](const char* name, const char* text, QRect geometry) {
        auto* l = new QLabel(tr(text), GroupBox8);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        return l;
    };
    auto number = [this](const char* name, const char* hint, int value, QRect geometry) {
        auto* edit = new MaskedNumberEdit(GroupBox8);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setToolTip(tr(hint));
        edit->setNumber(value);
        edit->setGeometry(geometry);
        return edit;
    };
    auto arrows = [this](const char* name, MaskedNumberEdit* edit, int min, int max, int step) {
        auto* ud = new UpDown(edit, min, max, step, MaskedNumberEdit::kDigits, GroupBox8);
        ud->setObjectName(QString::fromLatin1(name));
        const QRect e = edit->geometry();
        ud->setGeometry(e.right() + 1, e.top(), 14, e.height());
        return ud;
    };

    ChkTime = new QCheckBox(GroupBox8);
    ChkTime->setObjectName(QStringLiteral("ChkTime"));
    ChkTime->setGeometry(8, 21, 18, 20);
    QLabel* minutes = label("LabelMinutes", QT_TR_NOOP("Minutes:"), {26, 20, 56, 22});
    EdtTime = number("EdtTime", QT_TR_NOOP("Ping group time"), 1, {84, 20, 46, 22});
    minutes->setBuddy(EdtTime);
    UpDown2 = arrows("UpDown2", EdtTime, 1, 1000, 5);

    QLabel* times = label("LabelTimes", QT_TR_NOOP("Times:"), {162, 20, 44, 22});
    EdtDegree = number("EdtDegree", QT_TR_NOOP("Ping times"), 1, {208, 20, 46, 22});
    times->setBuddy(EdtDegree);
    UpDown1 = arrows("UpDown1", EdtDegree, 1, 100, 1);

    QLabel* msec = label("LabelMsec", QT_TR_NOOP("Msec:"), {26, 52, 56, 22});
    EdtMsec = number("EdtMsec", QT_TR_NOOP("Speed"), 2000, {84, 52, 46, 22});
    msec->setBuddy(EdtMsec);
    UpDown3 = arrows("UpDown3", EdtMsec, 0, 9999, 100);

    ChkSound = new QCheckBox(tr("Beep:"), GroupBox8);
    ChkSound->setObjectName(QStringLiteral("ChkSound"));
    ChkSound->setGeometry(162, 52, 60, 22);
    CboSound = new QComboBox(GroupBox8);
    CboSound->setObjectName(QStringLiteral("CboSound"));
    // The core reads the English word, whatever the window shows.
    CboSound->addItem(tr("available"), QStringLiteral("available"));
    CboSound->addItem(tr("not available"), QStringLiteral("not available"));
    CboSound->setCurrentIndex(1);
    CboSound->setGeometry(222, 52, 106, 22);
    connect(ChkSound, &QCheckBox::clicked, this, &PingPage::onSoundToggled);

    // The row's free end: the settings with no room of their own here.
    BtnMonitorSettings = new QPushButton(tr("More..."), GroupBox8);
    BtnMonitorSettings->setObjectName(QStringLiteral("BtnMonitorSettings"));
    BtnMonitorSettings->setToolTip(tr("Echo time-out, checks at once, Prometheus metrics, address family"));
    BtnMonitorSettings->setGeometry(272, 20, 56, 22);
    connect(BtnMonitorSettings, &QPushButton::clicked, this, &PingPage::monitorSettingsRequested);
}

void PingPage::setMonitorSettings(const MonitorSettings& settings) {
    monitorSettings_ = settings;
    setPreferredFamily(settings.addressFamily);
    pushOptions();
}

bool PingPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtHost && event->type() == QEvent::MouseMove) edtHost->setFocus(Qt::MouseFocusReason);
    return false;
}

void PingPage::pushOptions() {
    if (!coordinator_) return;
    PingOptions o;
    o.host = edtHost->text().toStdString();
    o.msec = EdtMsec->text().toStdString();
    o.degree = EdtDegree->text().toStdString();
    o.timeOn = ChkTime->isChecked();
    o.time = EdtTime->text().toStdString();
    o.soundOn = ChkSound->isChecked();
    o.sound = CboSound->currentData().toString().toStdString();
    o.echoTimeoutMs = monitorSettings_.echoTimeoutMs;
    o.checksAtOnce = monitorSettings_.checksAtOnce;
    coordinator_->setPingOptions(o);
}

void PingPage::onPingPressed() {
    if (!coordinator_) return;
    try {
        // A name becomes its address (the box shows it once the ping
        // starts); a text without one is refused in a box.
        coordinator_->ping(edtHost->text().toStdString());
    } catch (const std::exception&) {
        // A start that fails ends quietly.
    }
}

void PingPage::onStopPressed() {
    if (coordinator_) coordinator_->stop();
}

void PingPage::onPingAllPressed() {
    if (coordinator_) coordinator_->pingAll();
}

void PingPage::onStopAllPressed() {
    if (coordinator_) coordinator_->stopAll();
}

bool PingPage::monitorRunning() const { return coordinator_ && coordinator_->monitorActive(); }

void PingPage::applyReports(const std::vector<Report>& reports) {
    for (const Report& r : reports) {
        if (std::holds_alternative<event::RowsCleared>(r.event)) {
            onClearMonitorListPressed();
        } else if (auto* row = std::get_if<event::RowAdded>(&r.event)) {
            addMonitorRow(row->row);
        } else if (auto* label = std::get_if<event::SystemLabel>(&r.event)) {
            LabelSystem->setText(shownText(label->text));
        } else if (auto* line = std::get_if<event::TimeOutLine>(&r.event)) {
            insertTimeOutLine(QString::fromStdString(line->line), line->trim, QString::fromStdString(line->host));
        } else if (auto* ani = std::get_if<event::PingAnimation>(&r.event)) {
            ani->running ? AniPing->start() : AniPing->stop();
        } else if (auto* box = std::get_if<event::PingBox>(&r.event)) {
            const QString text = QString::fromStdString(box->text);
            if (text != edtHost->text()) edtHost->setText(text);
        }
    }
}

void PingPage::addMonitorRow(const MonitorRow& row) {
    auto* item = new SortableRow(QStringList{
        QString::fromStdString(row.caption), QString::fromStdString(row.reserved),
        QString::fromStdString(row.rrt), QString::fromStdString(row.ttl),
        QString::fromStdString(row.time), QString::fromStdString(row.date)});
    item->setIcon(0, ballIcon(row.image));
    item->setData(0, kRowImageRole, row.image);
    item->setData(0, kRowOrderRole, QVariant::fromValue(++rowsAdded_));
    StatListView->addTopLevelItem(item);
    StatListViewChange();
    StatListView->scrollToItem(item);
}

void PingPage::StatListViewChange() {
    // The oldest row goes, wherever a sort has put it.
    while (StatListView->topLevelItemCount() > kMonitorRowLimit) {
        int oldest = 0;
        for (int i = 1; i < StatListView->topLevelItemCount(); ++i)
            if (StatListView->topLevelItem(i)->data(0, kRowOrderRole).toULongLong() <
                StatListView->topLevelItem(oldest)->data(0, kRowOrderRole).toULongLong())
                oldest = i;
        delete StatListView->takeTopLevelItem(oldest);
    }
}

void PingPage::insertTimeOutLine(const QString& line, bool trim, const QString& host) {
    auto* item = new QListWidgetItem(line);
    item->setData(kLineHostRole, host);
    ListBox2->insertItem(0, item);
    if (trim)
        while (ListBox2->count() > kTimeOutLineLimit) delete ListBox2->takeItem(ListBox2->count() - 1);
}

void PingPage::onClearTracePressed() { ListBox2->clear(); }

void PingPage::onClearMonitorListPressed() { StatListView->clear(); }

void PingPage::onSoundToggled() { CboSound->setEnabled(ChkSound->isChecked()); }

} // namespace corvane

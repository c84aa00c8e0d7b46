#include "single_port_page.h"

#include "coordinator/coordinator.h"

#include <chrono>

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QTimer>

#include "image_button.h"
#include "image_button_row.h"
#include "probes/address.h"
#include "up_down.h"

namespace corvane {

SinglePortPage::SinglePortPage(AppContext& context, QWidget* parent)
    : PagePanel(context, QStringLiteral("PanelSinglePortScan"), parent) {
    GroupBox5 = makeGroup(QStringLiteral("GroupBox5"), QStringLiteral("Single Port"), {4, 2, 526, 56}, this);
    makeCaptionBox(QStringLiteral("SPortIPCaption"), QStringLiteral("IP:"), {8, 22, 24, 22}, GroupBox5);
    EdtSPortIP = makeEdit(QStringLiteral("EdtSPortIP"), {32, 22, 150, 22}, GroupBox5);
    makeCaptionBox(QStringLiteral("SPortCaption"), QStringLiteral("Port:"), {192, 22, 36, 22}, GroupBox5);
    EdtSPort = makeEdit(QStringLiteral("EdtSPort"), {228, 22, 56, 22}, GroupBox5);
    EdtSPort->setText(QStringLiteral("0"));
    UpDownSPort = new UpDown(EdtSPort, 0, 32767, 1, 0, GroupBox5);
    UpDownSPort->setObjectName(QStringLiteral("UpDownSPort"));
    UpDownSPort->setGeometry(284, 22, 14, 22);

    ImgConnect = new ImageButton(QStringLiteral("ImgConnect"), QStringLiteral("ImgConnectEnter"),
                                 QStringLiteral("ImgConnectClick"), QStringLiteral("Connect"), GroupBox5);
    ImgConnect->move(310, 22);
    connect(ImgConnect, &ImageButton::clicked, this, &SinglePortPage::ImgConnectEnterClick);
    connectButtons = new ImageButtonRow(this);
    connectButtons->addButton(ImgConnect);
    connectButtons->addBackground(GroupBox5);
    connectButtons->addBackground(EdtSPortIP);

    MemoSPort = new QPlainTextEdit(this);
    MemoSPort->setObjectName(QStringLiteral("MemoSPort"));
    MemoSPort->setReadOnly(true);
    MemoSPort->setGeometry(4, 62, 526, 272);

    client_ = std::make_unique<SinglePortClient>(*this);
    deadlineTimer_ = new QTimer(this);
    deadlineTimer_->setSingleShot(true);
    // A coarse timer may fire a little early; the client would only wait again.
    deadlineTimer_->setTimerType(Qt::PreciseTimer);
    connect(deadlineTimer_, &QTimer::timeout, this, &SinglePortPage::step);
}

SinglePortPage::~SinglePortPage() {
    // The notifier goes before the client closes the descriptor it watches.
    delete notifier_;
    notifier_ = nullptr;
}

void SinglePortPage::ImgConnectEnterClick() {
    if (coordinator_) coordinator_->singlePortConnect();
    const std::string host = EdtSPortIP->text().toStdString();
    if (resolveAddress(host, context_.prompter) == kAddressError) {
        context_.prompter.showMessage("Input error!");
        return;
    }
    // The client is handed the host text as typed; it looks the name up itself.
    // A Connect may close the socket and open another under the same number,
    // so the watch starts afresh.
    dropNotifier();
    client_->connect(host, std::chrono::system_clock::now());
    watchClient();
}

void SinglePortPage::step() {
    client_->step();
    watchClient();
    emit clientStepped();
}

void SinglePortPage::watchClient() {
    const int fd = client_->fd();
    const SinglePortClient::Wait wait = client_->waitingFor();
    const QSocketNotifier::Type type =
        wait == SinglePortClient::Wait::Readable ? QSocketNotifier::Read : QSocketNotifier::Write;
    if (notifier_ && (wait == SinglePortClient::Wait::None || notifier_->socket() != fd || notifier_->type() != type))
        dropNotifier();
    if (!notifier_ && wait != SinglePortClient::Wait::None && fd >= 0) {
        notifier_ = new QSocketNotifier(fd, type, this);
        connect(notifier_, &QSocketNotifier::activated, this, &SinglePortPage::step);
    }
    if (const auto deadline = client_->deadline()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        deadlineTimer_->start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count())));
    } else {
        deadlineTimer_->stop();
    }
}

void SinglePortPage::dropNotifier() {
    if (!notifier_) return;
    // It may be the sender of the signal being handled: disable now, delete later.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
}

void SinglePortPage::stopJobs() {
    dropNotifier();
    deadlineTimer_->stop();
}

void SinglePortPage::insertLine(const std::string& text) {
    // Received data is bytes; each byte is one character.
    const QString entry = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    entries_.insert(entries_.begin(), entry);
    // The peer's line ends become the memo's own; the entry's last one would
    // only leave an empty line under it.
    QString shown = entry;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
    QTextCursor top(MemoSPort->document());
    top.movePosition(QTextCursor::Start);
    top.insertText(entries_.size() == 1 ? shown : shown + QLatin1Char('\n'));
}

std::string SinglePortPage::portText() const { return EdtSPort->text().toStdString(); }

void SinglePortPage::setPortText(const std::string& text) { EdtSPort->setText(QString::fromStdString(text)); }

} // namespace corvane

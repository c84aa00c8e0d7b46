#pragma once
// The Ping page: the single-host ping and the monitor run, with their
// options. Its buttons are commands of the coordinator; it writes an option
// snapshot there whenever a box changes, and shows what the jobs report.
#include <vector>

#include "monitor/monitor_settings.h"
#include "page_panel.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;

namespace corvane {

class ClearStrip;
class FindComputerAnimation;
class ImageButton;
class ImageButtonRow;
class MaskedNumberEdit;
class UpDown;
struct MonitorRow;
struct Report;

class PingPage : public PagePanel {
    Q_OBJECT
public:
    explicit PingPage(AppContext& context, QWidget* parent = nullptr);
    ~PingPage() override;

    // Group "Ping"
    QGroupBox* GroupBox4;
    QLineEdit* edtHost;
    ImageButton* ImgPing;
    ImageButton* ImgStop;
    ImageButton* ImgPingAll;
    ImageButton* ImgStopAll;
    ImageButtonRow* pingButtons;
    FindComputerAnimation* AniPing;
    QLabel* LabelSystem;
    // Group "Monitor"
    QGroupBox* GroupBox2;
    ClearStrip* SpeedButton2;
    QTreeWidget* StatListView;
    // Group "Time out"
    QGroupBox* GroupBox1;
    ClearStrip* SpeedButton1;
    QListWidget* ListBox2;
    // Group "Option"
    QGroupBox* GroupBox8;
    QCheckBox* ChkTime;
    MaskedNumberEdit* EdtTime;
    UpDown* UpDown2;
    MaskedNumberEdit* EdtMsec;
    UpDown* UpDown3;
    MaskedNumberEdit* EdtDegree;
    UpDown* UpDown1;
    QCheckBox* ChkSound;
    QComboBox* CboSound;
    // Opens the monitor settings (echo time-out, checks at once, metrics).
    QPushButton* BtnMonitorSettings;

public slots:
    // Single-host ping: start and stop.
    void onPingPressed();
    void onStopPressed();
    // Monitor run: start and stop.
    void onPingAllPressed();
    void onStopAllPressed();
    // The clear strips of "Time out" and "Monitor".
    void onClearTracePressed();
    void onClearMonitorListPressed();
    // CboSound is usable exactly while ChkSound is checked.
    void onSoundToggled();
    // StatListView keeps its newest rows only, whichever job fills it.
    void StatListViewChange();

public:
    // Whether a monitor run (Ping all) is active; the host options dialog
    // stops it while open and starts it again on close.
    bool monitorRunning() const;

    // The image index (0 reply, 1 no reply) of a StatListView row.
    static constexpr int kRowImageRole = Qt::UserRole;
    // The order a StatListView row came in (the oldest goes first).
    static constexpr int kRowOrderRole = Qt::UserRole + 1;

    // The views the jobs report to (called on the UI thread).
    void addMonitorRow(const MonitorRow& row);
    // Newest line first; with `trim` the oldest lines beyond 50 go. `host`:
    // whose line it is, for its history.
    void insertTimeOutLine(const QString& line, bool trim, const QString& host = {});
    // The host of a "Time out" line.
    static constexpr int kLineHostRole = Qt::UserRole;

    // The jobs' reports of one turn: the page applies those it shows.
    void applyReports(const std::vector<Report>& reports);
    // Writes the options as the boxes hold them to the coordinator.
    void pushOptions();
    // The monitor settings the engines read besides the boxes (stored by
    // the caller); read from the store when the page is built.
    void setMonitorSettings(const MonitorSettings& settings);
    const MonitorSettings& monitorSettings() const { return monitorSettings_; }

signals:
    // A double click on a StatListView row or a "Time out" line: the check
    // history of its host.
    void historyRequested(const QString& host);
    // "More..." in the Option group.
    void monitorSettingsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MonitorSettings monitorSettings_;
    void buildPingGroup();
    void buildMonitorGroup();
    void buildTimeOutGroup();
    void buildOptionGroup();

    quint64 rowsAdded_ = 0;
};

} // namespace corvane

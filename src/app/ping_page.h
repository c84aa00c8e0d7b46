#pragma once
// The Ping page: the single-host ping and the monitor run, with their
// options. The handlers of the two jobs are filled in by the ping and
// monitor code; the page owns every control they read and write.
#include "page_panel.h"

class QCheckBox;
class QComboBox;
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

class PingPage : public PagePanel {
    Q_OBJECT
public:
    explicit PingPage(AppContext& context, QWidget* parent = nullptr);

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

public slots:
    // Single-host ping: start and stop.
    void ImgPingEnterClick();
    void ImgStopEnterClick();
    // Monitor run: start and stop.
    void ImgPingAllEnterClick();
    void ImgStopAllEnterClick();
    // The clear strips of "Time out" and "Monitor".
    void SpeedButton1Click();
    void SpeedButton2Click();
    // CboSound is usable exactly while ChkSound is checked.
    void ChkSoundClick();

public:
    // Whether a monitor run (Ping all) is active; the host options dialog
    // stops it while open and starts it again on close.
    bool monitorRunning() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPingGroup();
    void buildMonitorGroup();
    void buildTimeOutGroup();
    void buildOptionGroup();
};

} // namespace corvane

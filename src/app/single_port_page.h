#pragma once
// The Single Port Scan page: one TCP connection to one port, its course
// and the peer's first data in MemoSPort. The connect handler is filled in
// by the single-port client code.
#include "page_panel.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

namespace corvane {

class ImageButton;
class ImageButtonRow;
class UpDown;

class SinglePortPage : public PagePanel {
    Q_OBJECT
public:
    explicit SinglePortPage(AppContext& context, QWidget* parent = nullptr);

    QGroupBox* GroupBox5;
    QLineEdit* EdtSPortIP;
    QLineEdit* EdtSPort;
    UpDown* UpDownSPort;
    ImageButton* ImgConnect;
    ImageButtonRow* connectButtons;
    QPlainTextEdit* MemoSPort;

public slots:
    void ImgConnectEnterClick();
};

} // namespace corvane

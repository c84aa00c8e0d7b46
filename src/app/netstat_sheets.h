#pragma once
// The page control tab1 that the window keeps hidden: four empty sheets
// named after the pages, and the sheets "Tcp NetStat" and "Udp NetStat"
// with the machine's endpoint grids and their "Check" buttons. View >
// "Network Statistics" shows the control as a window of its own with just
// the two endpoint sheets.
#include <functional>

#include <QColor>
#include <QPalette>
#include <QTabWidget>

#include "netstat/endpoint_tables.h"

class QPushButton;
class QTableWidget;

namespace corvane {

// The colours of one endpoint grid; every text colour reads on its
// background at 4.5:1 or more.
struct EndpointGridColours {
    QColor text, base, headerText, headerBase, gridLine, selectedText, selectedBase;
};

class NetStatSheets : public QTabWidget {
    Q_OBJECT
public:
    // Where Check gets its table; the endpoint readers unless a test says otherwise.
    using TcpTableReader = std::function<void(StringList*, StringList*, StringList*, StringList*, StringList*)>;
    using UdpTableReader = std::function<void(StringList*, StringList*)>;

    explicit NetStatSheets(QWidget* parent = nullptr);

    void setTableReaders(TcpTableReader tcp, UdpTableReader udp);

    // Turns the control into a window of its own (the first time, with
    // `size` when given, else one that shows every column), showing only
    // the two endpoint sheets, and brings it to the front.
    void showAsWindow(QSize size = {}, bool maximised = false);

    static constexpr const char* kWindowTitle = QT_TR_NOOP("Network Statistics");

    // The colours of TCPGrid (`tcp`) or UDPGrid under `palette`.
    static EndpointGridColours gridColours(const QPalette& palette, bool tcp);

    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QTableWidget* TCPGrid = nullptr;
    QTableWidget* UDPGrid = nullptr;
    QPushButton* BtnTcpNetStat;
    QPushButton* Button2;

public slots:
    void onShowSheetsPressed();
    void onSheetsClosePressed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();
    QTableWidget* makeGrid(const QString& name, int columns, int columnWidth, QWidget* sheet);

    TcpTableReader readTcp_;
    UdpTableReader readUdp_;
};

} // namespace corvane

#pragma once
// The page control tab1 that the window keeps hidden: four empty sheets
// named after the pages, and the sheets "Tcp NetStat" and "Udp NetStat"
// with the machine's endpoint grids and their "Check" buttons. View >
// "Network Statistics" shows the control as a window of its own with just
// the two endpoint sheets.
#include <functional>

#include <QTabWidget>

#include "netstat/endpoint_tables.h"

class QPushButton;
class QTableWidget;

namespace corvane {

class NetStatSheets : public QTabWidget {
    Q_OBJECT
public:
    // Where Check gets its table; the endpoint readers unless a test says otherwise.
    using TcpTableReader = std::function<void(StringList*, StringList*, StringList*, StringList*, StringList*)>;
    using UdpTableReader = std::function<void(StringList*, StringList*)>;

    explicit NetStatSheets(QWidget* parent = nullptr);

    void setTableReaders(TcpTableReader tcp, UdpTableReader udp);

    // Turns the control into a window of its own (the first time), showing
    // only the two endpoint sheets, and brings it to the front.
    void showAsWindow();

    static constexpr const char* kWindowTitle = "Network Statistics";

    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QTableWidget* TCPGrid;
    QTableWidget* UDPGrid;
    QPushButton* BtnTcpNetStat;
    QPushButton* Button2;

public slots:
    void BtnTcpNetStatClick();
    void Button2Click();

private:
    QTableWidget* makeGrid(const QString& name, int columns, int columnWidth, QWidget* sheet);

    TcpTableReader readTcp_;
    UdpTableReader readUdp_;
};

} // namespace corvane

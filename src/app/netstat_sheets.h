#pragma once
// The page control tab1 that the window keeps hidden: four empty sheets
// named after the pages, and the sheets "Tcp NetStat" and "Udp NetStat"
// with the machine's endpoint grids and their "Check" buttons. The Check
// handlers are filled in by the endpoint table code.
#include <QTabWidget>

class QPushButton;
class QTableWidget;

namespace corvane {

class NetStatSheets : public QTabWidget {
    Q_OBJECT
public:
    explicit NetStatSheets(QWidget* parent = nullptr);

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
};

} // namespace corvane

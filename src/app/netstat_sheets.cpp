#include "netstat_sheets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvane {

NetStatSheets::NetStatSheets(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("tab1"));
    for (const char* caption : {"Ping", "All Port Scan", "Single Port Scan", "Service Scan"})
        addTab(new QWidget(this), QString::fromLatin1(caption));

    auto sheet = [this](const char* name, const char* caption, QTableWidget*& grid, QPushButton*& button,
                        const char* gridName, const char* buttonName, int columns, int width) {
        auto* page = new QWidget(this);
        page->setObjectName(QString::fromLatin1(name));
        grid = makeGrid(QString::fromLatin1(gridName), columns, width, page);
        button = new QPushButton(QStringLiteral("Check"), page);
        button->setObjectName(QString::fromLatin1(buttonName));
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(button);
        buttons->addStretch();
        auto* row = new QHBoxLayout(page);
        row->addWidget(grid, 1);
        row->addLayout(buttons);
        addTab(page, QString::fromLatin1(caption));
        return page;
    };
    TabSheet1 = sheet("TabSheet1", "Tcp NetStat", TCPGrid, BtnTcpNetStat, "TCPGrid", "BtnTcpNetStat", 5, 85);
    TabSheet2 = sheet("TabSheet2", "Udp NetStat", UDPGrid, Button2, "UDPGrid", "Button2", 2, 200);
    // The TCP grid on the window-frame colour, the UDP grid on the default one.
    TCPGrid->setStyleSheet(QStringLiteral("QTableWidget { background: black; color: aqua; gridline-color: #3a3a3a; }"));
    UDPGrid->setStyleSheet(QStringLiteral("QTableWidget { color: aqua; }"));
    connect(BtnTcpNetStat, &QPushButton::clicked, this, &NetStatSheets::BtnTcpNetStatClick);
    connect(Button2, &QPushButton::clicked, this, &NetStatSheets::Button2Click);
}

QTableWidget* NetStatSheets::makeGrid(const QString& name, int columns, int columnWidth, QWidget* sheet) {
    // Row 0 is the header row the Check handlers write; no fixed column.
    auto* grid = new QTableWidget(1, columns, sheet);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(columnWidth);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->verticalHeader()->setMinimumSectionSize(18);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

void NetStatSheets::BtnTcpNetStatClick() {}

void NetStatSheets::Button2Click() {}

} // namespace corvane

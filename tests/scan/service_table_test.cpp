#include <gtest/gtest.h>

#include "scan/service_grid.h"
#include "scan/service_range.h"
#include "scan/service_table.h"

namespace corvane {
namespace {

using Names = std::vector<std::string>;

TEST(ServiceTable, ColumnsAndCreationOrder) {
    auto table = serviceTable();
    ASSERT_EQ(table.size(), 27u);
    int perColumn[3] = {};
    for (const ServiceSpec& s : table) {
        ++perColumn[s.column - 'A'];
        // The number in the component name is the place in the column, from the top.
        EXPECT_EQ(std::string(s.component.substr(0, 4)), std::string("Chk") + s.column);
        EXPECT_EQ(std::stoi(std::string(s.component.substr(4))), s.row + 1) << s.component;
    }
    EXPECT_EQ(perColumn[0], 15);
    EXPECT_EQ(perColumn[1], 5);
    EXPECT_EQ(perColumn[2], 7);
    EXPECT_EQ(table.front().caption, "WINS");
    EXPECT_EQ(table.back().caption, "Tomcat");
}

TEST(ServiceSelection, SelectAllReachesItsColumnByNamePrefixOnly) {
    ServiceSelection selection;
    selection.setChecked("ChkA", true);
    selection.selectAll("ChkA");
    ServiceLists lists = selection.chosen();
    ASSERT_EQ(lists.names.size(), 15u);
    EXPECT_EQ(lists.names.front(), "WINS");
    EXPECT_TRUE(selection.isChecked("ChkA"));
    EXPECT_FALSE(selection.isChecked("ChkB1"));
    EXPECT_FALSE(selection.isChecked("ChkC7"));

    selection.setChecked("ChkC", true);
    selection.selectAll("ChkC");
    selection.setChecked("ChkA", false);
    selection.selectAll("ChkA");
    EXPECT_EQ(selection.chosen().names,
              (Names{"ICQ", "PCANYWHEREdata", "QQ", "Wingate ", "MS Win2000 Terminal client", "Message Send Protocol",
                     "Tomcat"}));
    EXPECT_EQ(selection.chosen().ports, (Names{"40000", "5631", "6000", "1080", "40000", "18", "8080"}));
}

TEST(ServiceSelection, ListsFollowCreationOrderNotClickOrder) {
    const struct {
        Names checked;
        Names names;
        Names ports;
    } cases[] = {
        {{"ChkA1", "ChkA3", "ChkA15"}, {"WINS", "FTP", "Echo"}, {"42", "21", "7"}},
        {{"ChkA13", "ChkC1"}, {"Wingate ", "NETBIOS Name Service"}, {"1080", "139"}},
        {{"ChkC7", "ChkB1", "ChkA10", "ChkA11"}, {"Oracle", "WWW", "Finger", "Tomcat"}, {"1521", "80", "79", "8080"}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        ServiceSelection selection;
        for (const auto& name : c.checked) selection.setChecked(name, true);
        ServiceLists lists = selection.chosen();
        EXPECT_EQ(lists.names, c.names);
        EXPECT_EQ(lists.ports, c.ports);
    }
}

TEST(ServiceSelection, TerminalNamesMatchCaptionsOrComponents) {
    ServiceLists lists;
    std::string unknown;
    ASSERT_TRUE(chooseServices({"echo", "Wingate", "ChkA3", " WINS "}, lists, unknown));
    EXPECT_EQ(lists.names, (Names{"WINS", "Wingate ", "FTP", "Echo"}));
    EXPECT_FALSE(chooseServices({"FTP", "Gofer"}, lists, unknown));
    EXPECT_EQ(unknown, "Gofer");
}

TEST(ServiceRange, BoxesCheckedAsStartReadsThem) {
    const struct {
        const char* boxes[5]; // From A, B, C, D, To D
        const char* message;  // empty when the range is accepted
        int gridRows;
    } cases[] = {
        {{"0", "0", "0", "1", "254"}, "Error IP.", 0},
        {{"10", "0", "0", "0", "254"}, "Error IP.", 0},
        {{"10", "0", "0", "5", "0"}, "Error IP.", 0},
        {{"10", "0", "0", "6", "5"}, "Error IP.", 0},
        {{"1x", "0", "0", "1", "2"}, "'1x' is not a valid integer value", 0},
        {{"10", "0", "0", "1", ""}, "'' is not a valid integer value", 0},
        {{"10", "0", "0", "1", "254"}, "", 255},
        {{"127", "0", "0", "7", "7"}, "", 2},
        {{"192", "168", "0", "3", " 05"}, "", 4},
    };
    for (const auto& c : cases) {
        ServiceRangeCheck check = checkServiceRange(c.boxes[0], c.boxes[1], c.boxes[2], c.boxes[3], c.boxes[4]);
        EXPECT_EQ(check.message, c.message) << c.boxes[0] << " " << c.boxes[3] << " " << c.boxes[4];
        EXPECT_EQ(check.ok, std::string(c.message).empty());
        if (check.ok) {
            EXPECT_EQ(check.range.gridRows(), c.gridRows);
        }
    }
}

TEST(ServiceGrid, OptionsRebuildHeaderAndEmptyResults) {
    ServiceGrid grid;
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.columnCount(), 1);
    grid.setServices({{"FTP", "Echo"}, {"21", "7"}});
    grid.setRowCount(3);
    grid.setCell(1, 0, "10.0.0.1");
    grid.setCell(2, 2, "Echo");
    grid.setServices({{"Wingate "}, {"1080"}});
    EXPECT_EQ(grid.row(0), (Names{"", "Wingate "}));
    EXPECT_EQ(grid.row(1), (Names{"", ""}));
    EXPECT_EQ(grid.rowCount(), 3);
    grid.setRowCount(2);
    EXPECT_EQ(grid.rowCount(), 2);
}

} // namespace
} // namespace corvane

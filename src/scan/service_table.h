#pragma once
// The well-known services the service scan can check, as the service
// options dialog shows them, and the operator's choice among them.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct ServiceSpec {
    std::string_view component; // check box name: "ChkA" / "ChkB" / "ChkC" plus its number
    std::string_view caption;   // shown, written to the lists and the log as is ("Wingate " keeps its blank)
    unsigned port;              // the TCP port probed
    char column;                // 'A', 'B' or 'C'
    int row;                    // position in its column on screen, from 0 at the top
};

// Every service in the dialog's creation order, which is the order of the
// chosen services in ServiceNames/ServicePorts and so of the grid's and the
// log's columns. It differs from the order on screen (see `row`).
std::span<const ServiceSpec> serviceTable();

// The select-all boxes: the component names "ChkA", "ChkB", "ChkC" with
// captions "A", "B", "C".
inline constexpr std::string_view kSelectAllNames[3] = {"ChkA", "ChkB", "ChkC"};

// The chosen services: captions and ports in decimal, entry i of one
// belonging to entry i of the other.
struct ServiceLists {
    std::vector<std::string> names; // ServiceNames
    std::vector<std::string> ports; // ServicePorts
    bool empty() const { return names.empty(); }
};

// The check states of the dialog, select-all boxes included; all start
// unchecked and live for the run of the program.
class ServiceSelection {
public:
    ServiceSelection();
    // Component names are those of serviceTable() and kSelectAllNames;
    // an unknown name is ignored (reads as unchecked).
    bool isChecked(std::string_view component) const;
    void setChecked(std::string_view component, bool checked);
    // A click on a select-all box: every box whose name begins with the
    // box's name takes the box's state (the box itself included).
    void selectAll(std::string_view selectAllName);
    // What OK writes: every checked service in creation order.
    ServiceLists chosen() const;

private:
    struct Box {
        std::string_view name;
        bool checked = false;
    };
    std::vector<Box> boxes_;
};

// The services named by caption (blanks around it ignored, case ignored)
// or by component name, as the selection in creation order; `unknown`
// receives the first name that matched nothing.
bool chooseServices(const std::vector<std::string>& names, ServiceLists& lists, std::string& unknown);

} // namespace corvane

#include "check_report.h"

#include <cctype>

#include "monitor/monitor_services.h"

namespace corvane {

void reportCheck(const MonitorServices& services, Epoch epoch, const CheckOutcome& outcome) {
    if (!services.checks) return;
    services.gate.apply(epoch, [&] { services.checks->checked(outcome); });
}

std::optional<int> leadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    long value = 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 9; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    if (digits == 0) return std::nullopt;
    return static_cast<int>(value);
}

} // namespace corvane

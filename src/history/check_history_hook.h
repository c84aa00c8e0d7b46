#pragma once
// Where the check history listens to the ping and monitor jobs: their
// check reports (monitor/check_report.h) become history records.
#include "history/history_recorder.h"
#include "monitor/check_report.h"

namespace corvane {

CheckRecord toCheckRecord(const CheckOutcome& outcome);

class CheckHistoryHook : public CheckObserver {
public:
    explicit CheckHistoryHook(HistoryRecorder& recorder) : recorder_(recorder) {}
    void checked(const CheckOutcome& outcome) noexcept override;

private:
    HistoryRecorder& recorder_;
};

} // namespace corvane

#pragma once
// Carrying a worker's reports to the UI thread.
//
// Each job owns one UiChannel. A run takes the channel's epoch when it
// starts; Stop, on the UI thread, moves the epoch on. A report is applied
// on the UI thread only while its epoch is still current, so once Stop has
// returned nothing of the old run reaches the window, whatever is still in
// the event queue. A worker that must wait for its report waits with its
// stop token, so the UI thread can stop and join it without a deadlock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include <QObject>
#include <QPointer>

namespace corvane {

class UiChannel {
public:
    // `receiver` lives on the UI thread; reports queued for it are dropped
    // when it is destroyed.
    explicit UiChannel(QObject* receiver);

    // UI thread: starts a new run and returns its epoch (older runs' reports are dropped).
    std::uint64_t begin();
    // UI thread: drops every report of the current run that is not applied yet.
    void cancel();
    std::uint64_t epoch() const { return epoch_->load(); }
    bool isCurrent(std::uint64_t epoch) const { return epoch_->load() == epoch; }

    // Any thread: queues `apply` for the UI thread, in posting order.
    void post(std::uint64_t epoch, std::function<void()> apply);

    // Worker: queues `apply` and waits until the UI thread has applied or
    // dropped it, or `stop` is requested. True when it was applied. On the
    // UI thread itself it runs at once.
    bool postAndWait(std::uint64_t epoch, std::function<void()> apply, std::stop_token stop);

    // Worker: reads something on the UI thread (a control's value) and
    // returns it; nothing when the run is stale or the stop came first.
    template <class T>
    std::optional<T> read(std::uint64_t epoch, std::function<T()> get, std::stop_token stop) {
        std::optional<T> result;
        postAndWait(epoch, [&] { result = get(); }, stop);
        return result;
    }

private:
    bool onUiThread() const;

    QPointer<QObject> receiver_;
    // Shared with the queued reports, which may outlive the channel.
    std::shared_ptr<std::atomic<std::uint64_t>> epoch_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

} // namespace corvane

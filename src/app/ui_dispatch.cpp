#include "ui_dispatch.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include <QMetaObject>
#include <QThread>

namespace corvane {

namespace {
struct Handshake {
    std::mutex mutex;
    std::condition_variable_any done;
    bool finished = false;
    bool applied = false;
};
} // namespace

UiChannel::UiChannel(QObject* receiver) : receiver_(receiver) {}

std::uint64_t UiChannel::begin() { return ++*epoch_; }

void UiChannel::cancel() { ++*epoch_; }

bool UiChannel::onUiThread() const {
    return receiver_ && QThread::currentThread() == receiver_->thread();
}

void UiChannel::post(std::uint64_t epoch, std::function<void()> apply) {
    QObject* receiver = receiver_.data();
    if (!receiver) return;
    QMetaObject::invokeMethod(
        receiver,
        [current = epoch_, epoch, apply = std::move(apply)] {
            if (current->load() == epoch) apply();
        },
        Qt::QueuedConnection);
}

bool UiChannel::postAndWait(std::uint64_t epoch, std::function<void()> apply, std::stop_token stop) {
    if (onUiThread()) {
        if (!isCurrent(epoch)) return false;
        apply();
        return true;
    }
    QObject* receiver = receiver_.data();
    if (!receiver) return false;
    // The handshake is shared: a worker that gave up on its stop token may
    // be gone by the time the UI thread gets to the report.
    auto shake = std::make_shared<Handshake>();
    auto work = std::make_shared<std::function<void()>>(std::move(apply));
    QMetaObject::invokeMethod(
        receiver,
        [current = epoch_, epoch, shake, work] {
            bool applied = false;
            {
                std::lock_guard lock(shake->mutex);
                // A worker that stopped waiting no longer owns what `work` refers to.
                if (!shake->finished && current->load() == epoch) {
                    (*work)();
                    applied = true;
                }
                shake->finished = true;
                shake->applied = applied;
            }
            shake->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(shake->mutex);
    shake->done.wait(lock, stop, [&] { return shake->finished; });
    if (!shake->finished) {
        // Stopped: mark it so the UI thread skips it later.
        shake->finished = true;
        return false;
    }
    return shake->applied;
}

} // namespace corvane

#include "window_size_memory.h"

#include <QScreen>
#include <QString>
#include <QWidget>

#include "platform/settings_store.h"

namespace corvane {

namespace {
SettingsKey windowKey(const std::string& window) { return {"window", window}; }

std::optional<int> number(SettingsStore& store, const SettingsKey& key, const char* name) {
    const std::optional<std::string> text = store.readValue(key, name);
    if (!text) return std::nullopt;
    bool ok = false;
    const int value = QString::fromStdString(*text).toInt(&ok);
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}
} // namespace

std::optional<RememberedSize> recallWindowSize(SettingsStore& store, const std::string& window) {
    try {
        const SettingsKey key = windowKey(window);
        const auto width = number(store, key, "width");
        const auto height = number(store, key, "height");
        if (!width || !height) return std::nullopt;
        return RememberedSize{{*width, *height}, store.readString(key, "maximized") == "1"};
    } catch (const std::exception&) {
        return std::nullopt; // an unreadable store: the built size
    }
}

void rememberWindowSize(SettingsStore& store, const std::string& window, const QWidget& widget) {
    const bool maximised = widget.isMaximized();
    // A maximised window keeps the size it will have when restored.
    QSize size = maximised ? widget.normalGeometry().size() : widget.size();
    if (!size.isValid() || size.isEmpty()) size = widget.size();
    try {
        store.writeValues(windowKey(window), {{"width", std::to_string(size.width())},
                                              {"height", std::to_string(size.height())},
                                              {"maximized", maximised ? "1" : "0"}});
    } catch (const std::exception&) {
        // The size is a convenience; a store that cannot be written loses it.
    }
}

bool restoreWindowSize(SettingsStore& store, const std::string& window, QWidget& widget) {
    const std::optional<RememberedSize> remembered = recallWindowSize(store, window);
    if (!remembered) return false;
    QSize size = remembered->size.expandedTo(widget.minimumSize());
    if (const QScreen* screen = widget.screen())
        size = size.boundedTo(screen->availableGeometry().size()).expandedTo(widget.minimumSize());
    widget.resize(size);
    return remembered->maximised;
}

} // namespace corvane

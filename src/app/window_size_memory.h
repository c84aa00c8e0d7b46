#pragma once
// The size the operator gave a window, and whether it was maximised, kept
// in the settings store under the window's name. Nothing stored (the first
// start) means the window keeps its built size.
#include <optional>
#include <string>

#include <QSize>

class QWidget;

namespace corvane {

class SettingsStore;

struct RememberedSize {
    QSize size;
    bool maximised = false;
};

std::optional<RememberedSize> recallWindowSize(SettingsStore& store, const std::string& window);
// Stores the window's normal (not maximised) size and its maximised state.
void rememberWindowSize(SettingsStore& store, const std::string& window, const QWidget& widget);
// Gives `widget` the remembered size, no smaller than its minimum and no
// larger than its screen. True when it was maximised: the caller maximises
// it once placed (a move ends the maximised state).
bool restoreWindowSize(SettingsStore& store, const std::string& window, QWidget& widget);

} // namespace corvane

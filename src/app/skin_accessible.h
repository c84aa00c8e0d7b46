#pragma once
// What assistive tools (screen readers, AT-SPI) see of the skinned
// controls: an ImageButton is a push button named by its caption with a
// press action, a SkinTab a page tab with its selected state, the
// TabStrip a page tab list, the history chart a chart. Their stacked
// pictures stay out of the tree.
namespace corvane {

// Installs the factory once for the process; safe to call again.
void installSkinAccessibility();

} // namespace corvane

#pragma once
// Controls placed at fixed rectangles and translated texts: a control
// whose text no longer fits its rectangle widens to it. The room comes
// first from an input box or a list in the same row to its right, which
// gives up width down to a minimum; the controls between move along, and
// where no box can give, everything to the right in the row moves. The
// container keeps its size. A text that fits moves nothing, so the English
// texts keep the built geometry.
class QWidget;

namespace corvane {

// The width `w` needs to show its whole text (a label, a check or radio
// box, a push button, a group title, a caption box, an image button's or
// tab's caption); 0 for a widget without a text of its own.
int textWidthNeeded(const QWidget* w);

// Widens the direct children of `container` whose text is cut, row by row;
// whether any was. A container whose controls then run past its edge
// keeps the width they need (widthForTexts), for its own container's row.
bool fitRowsToTexts(QWidget* container);
// The same in `root` and every panel and group inside it that places its
// controls itself (one with a layout leaves sizes to the layout), the
// innermost first.
void fitAllRowsToTexts(QWidget* root);

// The width the controls of `container` need after fitting, when they run
// past its edge; 0 when they fit.
int widthForTexts(const QWidget* container);

// A page whose groups grew past its right edge: they take their built
// widths again (their controls stay where fitting put them) and the page
// must be this much wider to show them; 0 when everything fits.
int keepInside(QWidget* page);

} // namespace corvane

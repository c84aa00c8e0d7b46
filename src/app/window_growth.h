#pragma once
// How the main window grows. At its built size every control stays where
// it was built; a larger window gives the room to the host tree, the
// Monitor and "Time out" lists, the port lists, the single-port memo and
// the service grid. The lists' columns fit their content and a cut cell
// shows its whole text as a tooltip.
namespace corvane {

class MainWindow;

// Call once the window has built its frame, host tree, tab strip and Ping
// page, before it is resized. Where translated texts made a page wider
// than built (text_fit.h), the window's least width grows so the page
// gets that room; at the English texts it stays the built width.
void letWindowGrow(MainWindow& window);

// Call when the other pages and the endpoint sheets are built, at their
// built size; the window may have grown meanwhile.
void letPagesGrow(MainWindow& window);

} // namespace corvane

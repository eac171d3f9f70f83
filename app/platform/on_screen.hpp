#pragma once
// Every window of the program lies inside the free area of its screen: the
// screen less the desktop's panels. The window manager places a new window
// where it finds room, and where there is none (several chart windows
// already up, a small screen) it may leave part of it beyond the screen's
// edge, with the buttons there out of reach. A shown window is brought back
// inside as it first appears.

#include <QPoint>
#include <QRect>

class QApplication;
class QObject;
class QWidget;

// The top-left corner at which a window whose frame is `frame` lies inside
// `area`, moved no further than it must: its own corner where it lies
// inside already. A frame wider or taller than the area starts at the
// area's left or top, so that its caption and the start of its rows stay
// on the screen.
QPoint placeInside(const QRect& frame, const QRect& area);

// Brings `window` inside the free area of the screen it lies on (most of
// it): a window larger than the area first shrinks to it as far as its
// minimum size allows, then moves. A minimised, maximised or full-screen
// window is left as it is.
void bringOnScreen(QWidget* window);

// From now on, every window of the application that is shown is brought
// on screen as it first appears after each show, once the window manager
// has placed it. Returns the watcher, which the application owns; deleting
// it ends the watch.
QObject* keepWindowsOnScreen(QApplication& app);

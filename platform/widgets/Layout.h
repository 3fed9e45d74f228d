#pragma once
// How a window tells its controls about its stored layout: while it applies the layout it
// is marked as applying it, and once done it sends every control the LayoutApplied event.
// A control that sizes itself from its properties waits for that event instead of sizing
// at every property on the way.

#include <QEvent>

class QWidget;

namespace platform {

QEvent::Type LayoutAppliedEvent();

// True while the window the control is on is still applying its stored layout.
bool ApplyingLayout(const QWidget& control);

void BeginLayout(QWidget& window);
// Clears the mark, then sends LayoutApplied to every widget on the window.
void EndLayout(QWidget& window);

} // namespace platform

#pragma once
// The stored layout (a .ui file, applied by the form's setupUi) and what the platform reads
// of it.
//
// - Properties marked stdset="0" are set by name in stored order, each through its Q_PROPERTY
//   writer: TForm's Left, Top, FontHeight and OnCreate; TLabel's FontHeight and FontColor;
//   TRadioGroup's Items, then ItemIndex; a control's own (TIntEdit's Max, Min, Position,
//   LineSize, PageSize).
// - Left and Top place the window. The x and y of the form's stored geometry do nothing;
//   only its width and height are used.
// - Buttons carry the dynamic properties Default and Cancel. The form reads them once the
//   layout is applied: Enter presses the Default button, Esc the Cancel one. Qt's own
//   `default` and `autoDefault` are not stored; the form sets `default` on the Default
//   button for its look only and turns `autoDefault` off on every button.
// - OnCreate names a slot of the form without arguments, run once the layout is applied.
//   A name that is no such slot throws std::logic_error from TForm::Loaded.
// - Events are bound by name in the layout's connections; handlers are public slots.
//
// While the form applies the layout it is marked as applying it; once done it sends every
// widget on it the LayoutApplied event. A control that sizes itself from its properties
// waits for that event instead of sizing at every property on the way.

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

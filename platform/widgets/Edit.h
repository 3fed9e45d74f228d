#pragma once
// The platform's single-line edit: a QLineEdit that raises the desktop library's key and
// exit events with Win32 virtual-key codes.

#include "platform/widgets/Events.h"
#include "platform/widgets/KeyMap.h"

#include <QLineEdit>

#include <string>
#include <string_view>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

namespace platform {

class TCustomEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TCustomEdit(QWidget* owner = nullptr);

    // Raised before the edit's own handling; setting Key to 0 keeps the key from it.
    // Enter and Esc belong to the window and are not raised. A dead key's press that the
    // input method kept for its sequence is raised at the key's release, before its up.
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    // Raised when the focus moves to another control of the same window.
    TNotifyEvent OnExit;

    std::string Text() const;
    // Does nothing (caret and selection stay) when the text is unchanged.
    void SetText(std::string_view text);
    // Repaint request; no effect until the control is shown.
    void Invalidate();

    // With double-clicks off, a double-click is a second plain press: it places the
    // caret and selects nothing.
    bool DoubleClicks() const { return doubleClicks_; }
    void SetDoubleClicks(bool on) { doubleClicks_ = on; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // Runs a key handler; false when the key must not reach the edit's own handling.
    bool RaiseKey(const TKeyEvent& handler, QKeyEvent* e);

    bool doubleClicks_ = true;
    quint32 deadKeyDown_ = 0; // the native code of the dead key whose press came here
};

} // namespace platform

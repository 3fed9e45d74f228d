#include "platform/widgets/Edit.h"

#include "platform/widgets/ErrorHandler.h"
#include "platform/widgets/NativeKey.h"
#include "platform/widgets/Text.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace platform {

namespace {

bool IsDialogKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool IsStepKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

TCustomEdit::TCustomEdit(QWidget* owner) : QLineEdit(owner) {}

std::string TCustomEdit::Text() const {
    return ToAnsi(text());
}

void TCustomEdit::SetText(std::string_view text) {
    const QString value = FromAnsi(text);
    // QLineEdit::setText moves the caret and drops the selection even for the same text.
    if (value != this->text())
        setText(value);
}

void TCustomEdit::Invalidate() {
    update();
}

bool TCustomEdit::event(QEvent* e) {
    // The step keys are the edit's own, ahead of any shortcut of the window.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        const auto others = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if (IsStepKey(key->key()) && !(key->modifiers() & others)) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

bool TCustomEdit::RaiseKey(const TKeyEvent& handler, QKeyEvent* e) {
    if (!handler)
        return true;
    const Word original = VirtualKeyFromQt(e->key(), e->modifiers(), NativeKeyOf(*e));
    Word key = original;
    const TShiftState shift = ShiftStateFromQt(e->modifiers());
    // A copy, so a handler that replaces itself is not destroyed while it runs.
    const TKeyEvent run = handler;
    const bool completed = RunHandler([&] { run(this, key, shift); });
    return completed && !(key == 0 && original != 0);
}

namespace {

bool IsDeadKey(int key) {
    return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
}

} // namespace

void TCustomEdit::keyPressEvent(QKeyEvent* e) {
    if (IsDialogKey(e->key())) {
        e->ignore();
        return;
    }
    if (IsDeadKey(e->key()))
        deadKeyDown_ = e->nativeScanCode();
    if (!RaiseKey(OnKeyDown, e)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
    // QLineEdit lets Up, Down, Page Up and Page Down go on to the window; they are ours.
    if (IsStepKey(e->key()))
        e->accept();
}

void TCustomEdit::keyReleaseEvent(QKeyEvent* e) {
    if (IsDialogKey(e->key())) {
        e->ignore();
        return;
    }
    // The input method (Qt's compose on Wayland) takes a dead key's press for its sequence
    // and passes the release on: the press is raised now, as Windows raises it, so that a
    // dead key bearing a digit counts as one. The edit's own handling had nothing of it.
    if (IsDeadKey(e->key()) && !e->isAutoRepeat()) {
        const bool pressSeen = deadKeyDown_ != 0 && deadKeyDown_ == e->nativeScanCode();
        deadKeyDown_ = 0;
        if (!pressSeen) {
            QKeyEvent press(QEvent::KeyPress, e->key(), e->modifiers(), e->nativeScanCode(),
                            e->nativeVirtualKey(), e->nativeModifiers(), e->text());
            press.setTimestamp(e->timestamp());
            RaiseKey(OnKeyDown, &press);
        }
    }
    if (!RaiseKey(OnKeyUp, e)) {
        e->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(e);
}

void TCustomEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (!OnExit)
        return;
    switch (e->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        break;
    default: // the window losing the focus, a popup, the menu bar
        return;
    }
    // By now the application's focus widget is the one taking the focus.
    const QWidget* next = QApplication::focusWidget();
    if (next == nullptr || next == this || next->window() != window())
        return;
    const TNotifyEvent run = OnExit;
    RunHandler([&] { run(this); });
}

void TCustomEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    if (doubleClicks_)
        QLineEdit::mouseDoubleClickEvent(e);
    else
        QLineEdit::mousePressEvent(e);
}

} // namespace platform

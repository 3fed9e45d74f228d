#include "platform/widgets/Form.h"

#include "platform/core/Placement.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Workarounds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <stdexcept>
#include <string>

namespace platform {

namespace {

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool NoShiftCtrlAlt(const QKeyEvent* e) {
    // The keypad flag is not a modifier the user holds.
    return (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

bool CanPress(const QPushButton* button) {
    return button != nullptr && button->isEnabled() && button->isVisibleTo(button->window());
}

} // namespace

TForm::TForm(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    InstallAccessibility();
    BeginLayout(*this);
}

TForm::~TForm() = default;

std::string TForm::Caption() const {
    return ToAnsi(windowTitle());
}

void TForm::SetCaption(std::string_view caption) {
    setWindowTitle(FromAnsi(caption));
}

void TForm::SetLeft(int value) {
    left_ = value;
    move(left_, top_);
}

void TForm::SetTop(int value) {
    top_ = value;
    move(left_, top_);
}

int TForm::FontHeight() const {
    return StoredFontHeight(*this);
}

void TForm::SetFontHeight(int value) {
    ApplyStoredFontHeight(*this, value);
}

void TForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!placed_) {
        placed_ = true;
        KeepOnScreen();
    }
}

void TForm::KeepOnScreen() {
    QScreen* onScreen = QGuiApplication::screenAt(QPoint(left_, top_));
    if (onScreen == nullptr)
        onScreen = screen();
    if (onScreen == nullptr)
        return;
    // The frame as far as it is known by now: on X11 the window manager adds its own
    // once the window is up, and keeps that on the screen itself.
    const QRect frame = frameGeometry();
    const QRect area = onScreen->availableGeometry();
    const Rect fitted = FitInto({frame.x(), frame.y(), frame.width(), frame.height()},
                                {area.x(), area.y(), area.width(), area.height()});
    if (fitted.left != frame.x() || fitted.top != frame.y())
        move(fitted.left, fitted.top);
}

void TForm::Loaded() {
    setFixedSize(size());
    EndLayout(*this);

    // The form decides what Enter does, so no control may take it on its own; see
    // eventFilter.
    QCoreApplication::instance()->installEventFilter(this);
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        if (button->property("Default").toBool()) {
            defaultButton_ = button;
            button->setDefault(true); // only its look, keys stay with the form
        }
        if (button->property("Cancel").toBool())
            cancelButton_ = button;
    }

    // A misspelt handler in the layout would otherwise leave the form silently unset.
    if (!onCreate_.isEmpty() &&
        !QMetaObject::invokeMethod(this, onCreate_.toLatin1().constData(), Qt::DirectConnection))
        throw std::logic_error(std::string(metaObject()->className()) +
                               ": OnCreate names no slot '" + onCreate_.toStdString() + "()'");
}

bool TForm::DialogKey(QKeyEvent* e) {
    if (!NoShiftCtrlAlt(e))
        return false;
    QPushButton* target = nullptr;
    if (IsEnter(e->key())) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        target = focused != nullptr && isAncestorOf(focused) ? focused : defaultButton_;
    } else if (e->key() == Qt::Key_Escape) {
        target = cancelButton_;
    } else {
        return false;
    }
    if (CanPress(target))
        target->click();
    return true;
}

void TForm::keyPressEvent(QKeyEvent* e) {
    if (DialogKey(e)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TForm::eventFilter(QObject* watched, QEvent* e) {
    // Enter reaches the form ahead of the control it was typed in, whatever that control
    // is. A focused button would click itself on it, also with Shift held; and under the
    // GNOME and XFCE platform themes, which count Enter among the keys that press a
    // button, a radio item takes it as a press and every group box keeps it from the
    // form, even one that is not checkable. Application-wide, so controls made later and
    // whatever holds them are covered too.
    if (e->type() == QEvent::KeyPress && watched != this && watched->isWidgetType() &&
        IsEnter(static_cast<QKeyEvent*>(e)->key()) &&
        static_cast<QWidget*>(watched)->window() == this) {
        DialogKey(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TForm::closeEvent(QCloseEvent* e) {
    // Closing ends the program; the window stays up until the message loop has ended.
    Terminate();
    e->ignore();
}

int Run() {
    if (QWidget* form = MainForm())
        form->show();
    const int code = QApplication::exec();
    // The window goes with the program, still shown.
    SettleFrames(MainForm());
    return code;
}

} // namespace platform

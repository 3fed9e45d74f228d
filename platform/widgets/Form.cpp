#include "platform/widgets/Form.h"

#include "platform/widgets/Accessible.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>

#include <stdexcept>
#include <string>

namespace platform {

namespace {

QPointer<TForm>& MainFormStore() {
    static QPointer<TForm> form;
    return form;
}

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

void TForm::Loaded() {
    setFixedSize(size());
    EndLayout(*this);

    // The form decides what Enter does, so no button may take it on its own.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->installEventFilter(this);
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
    // A focused button would click itself on Enter, also with Shift held.
    if (e->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched) != nullptr) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (IsEnter(key->key())) {
            DialogKey(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TForm::closeEvent(QCloseEvent* e) {
    // Closing ends the program; the window stays up until the message loop has ended.
    Terminate();
    e->ignore();
}

TForm* MainForm() {
    return MainFormStore().data();
}

void SetMainForm(TForm* form) {
    MainFormStore() = form;
}

int Run() {
    if (TForm* form = MainForm())
        form->show();
    return QApplication::exec();
}

} // namespace platform

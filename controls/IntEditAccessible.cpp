#include "controls/IntEditAccessible.h"

#include "controls/IntEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

namespace controls {

namespace {

class IntEditAccessible : public QAccessibleWidget,
                          public QAccessibleValueInterface,
                          public QAccessibleTextInterface {
public:
    explicit IntEditAccessible(TIntEdit* edit) : QAccessibleWidget(edit, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Edit()->text(); // what is on display, committed or not
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !Edit()->isReadOnly();
        s.readOnly = Edit()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    // The value: the committed Position, never the digits still being typed.
    QVariant currentValue() const override { return Edit()->Position(); }
    void setCurrentValue(const QVariant& value) override { Edit()->SetPosition(value.toInt()); }
    QVariant maximumValue() const override { return Edit()->Max(); }
    QVariant minimumValue() const override { return Edit()->Min(); }
    QVariant minimumStepSize() const override { return Edit()->LineSize(); }

    // The text, for reading what is typed.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && Edit()->hasSelectedText()) {
            *start = Edit()->selectionStart();
            *end = *start + static_cast<int>(Edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0)
            Edit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0)
            Edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        return Edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
    QRect characterRect(int offset) const override {
        // Where the caret would stand before and after the character.
        const QString text = Edit()->text();
        if (offset < 0 || offset >= text.size())
            return {};
        const QFontMetrics metrics(Edit()->font());
        QStyleOptionFrame option;
        option.initFrom(Edit());
        const QRect contents =
            Edit()->style()->subElementRect(QStyle::SE_LineEditContents, &option, Edit());
        const int left = contents.left() + metrics.horizontalAdvance(text.left(offset));
        const int width = metrics.horizontalAdvance(text.at(offset));
        const QRect local(left, contents.top() + (contents.height() - metrics.height()) / 2, width,
                          metrics.height());
        return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int end) override { Edit()->setCursorPosition(end); }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    TIntEdit* Edit() const { return static_cast<TIntEdit*>(widget()); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("controls::TIntEdit") && object != nullptr)
        if (auto* edit = qobject_cast<TIntEdit*>(object))
            return new IntEditAccessible(edit);
    return nullptr;
}

} // namespace

void InstallIntEditAccessibility() {
    QAccessible::installFactory(&Factory); // once: a factory already there is not added
}

namespace {
// Before any edit exists: the first text an edit shows already asks for its interface,
// and the first interface made for an object is the one it keeps.
const bool installedAtStart = (InstallIntEditAccessibility(), true);
} // namespace

void NotifyValueChanged(TIntEdit& edit) {
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(&edit, edit.Position());
    QAccessible::updateAccessibility(&event);
}

} // namespace controls

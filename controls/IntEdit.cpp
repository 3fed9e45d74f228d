#include "controls/IntEdit.h"

#include "controls/IntEditAccessible.h"

namespace controls {

TIntEdit::TIntEdit(QWidget* owner) : platform::TCustomEdit(owner), view_(*this), model_(view_) {
    // A double-click is a second plain press here: it places the caret, selects nothing.
    SetDoubleClicks(false);
    OnKeyDown = [this](QObject* sender, platform::Word& key, platform::TShiftState shift) {
        EditKeyDown(sender, key, shift);
    };
    OnKeyUp = [this](QObject* sender, platform::Word& key, platform::TShiftState shift) {
        EditKeyUp(sender, key, shift);
    };
    OnExit = [this](QObject* sender) { EditExit(sender); };
    model_.OnChange = [this] {
        if (OnChange) {
            const platform::TNotifyEvent run = OnChange;
            run(this);
        }
    };
}

QVariant TIntEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Every key goes down to EditKeyDown, a dead key too: an input method (the compose
    // table, IBus) would take it, and the key after it, first. A number composes nothing.
    if (query == Qt::ImEnabled)
        return false;
    return platform::TCustomEdit::inputMethodQuery(query);
}

int TIntEdit::Max() const {
    return model_.Max();
}
int TIntEdit::Min() const {
    return model_.Min();
}
int TIntEdit::Position() const {
    return model_.Position();
}
int TIntEdit::LineSize() const {
    return model_.LineSize();
}
int TIntEdit::PageSize() const {
    return model_.PageSize();
}

void TIntEdit::SetMax(int value) {
    model_.SetMax(value);
}
void TIntEdit::SetMin(int value) {
    model_.SetMin(value);
}
void TIntEdit::SetPosition(int value) {
    const int before = model_.Position();
    model_.SetPosition(value);
    if (model_.Position() != before)
        NotifyValueChanged(*this);
}
void TIntEdit::SetLineSize(int value) {
    model_.SetLineSize(value);
}
void TIntEdit::SetPageSize(int value) {
    model_.SetPageSize(value);
}

void TIntEdit::EditKeyDown(QObject*, platform::Word& Key, platform::TShiftState) {
    const int before = model_.Position();
    model_.EditKeyDown(Key);
    if (model_.Position() != before)
        NotifyValueChanged(*this);
}

void TIntEdit::EditKeyUp(QObject*, platform::Word& Key, platform::TShiftState) {
    model_.EditKeyUp(Key);
}

void TIntEdit::EditExit(QObject*) {
    const int before = model_.Position();
    model_.EditExit();
    if (model_.Position() != before)
        NotifyValueChanged(*this);
}

int TIntEdit::TextToPosition(std::string_view text) const {
    return model_.TextToPosition(text);
}

bool TIntEdit::DigitsTyped() const {
    return model_.DigitsTyped();
}

} // namespace controls

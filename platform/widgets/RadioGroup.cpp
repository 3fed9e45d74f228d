#include "platform/widgets/RadioGroup.h"

#include <QEvent>
#include <QFontMetrics>
#include <QRadioButton>

namespace platform {

TRadioGroup::TRadioGroup(QWidget* owner) : QGroupBox(owner) {}

QStringList TRadioGroup::Items() const {
    QStringList items;
    for (const QRadioButton* b : buttons_)
        items << b->text();
    return items;
}

void TRadioGroup::SetItems(const QStringList& items) {
    const int previous = ItemIndex();
    for (QRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
    for (const QString& text : items) {
        auto* b = new QRadioButton(text, this);
        connect(b, &QRadioButton::toggled, this, &TRadioGroup::UpdateTabStop);
        buttons_.push_back(b);
        if (isVisible())
            b->show();
    }
    ArrangeButtons();
    SetItemIndex(previous);
    UpdateTabStop();
}

int TRadioGroup::ItemIndex() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < static_cast<int>(buttons_.size())) {
        buttons_[static_cast<std::size_t>(index)]->setChecked(true);
    } else {
        // Auto-exclusive buttons refuse to be all unchecked one by one.
        for (QRadioButton* b : buttons_) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
        UpdateTabStop(); // no toggled signal comes for this
    }
}

void TRadioGroup::UpdateTabStop() {
    // Tab and Shift+Tab enter the group at the selected item (the first one while none
    // is); the arrows move between the items and take the choice along.
    const int stop = ItemIndex() >= 0 ? ItemIndex() : 0;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFocusPolicy(static_cast<int>(i) == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

QRadioButton* TRadioGroup::Button(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size()))
        return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

void TRadioGroup::ArrangeButtons() {
    if (buttons_.empty())
        return;
    // One column under the caption, the rows sharing the height left.
    const int captionHeight = QFontMetrics(font()).height();
    const int count = static_cast<int>(buttons_.size());
    const int room = height() - captionHeight - 5;
    const int rowHeight = room > 0 ? room / count : 0;
    const int top = captionHeight + 1 + (room > 0 ? room % count : 0) / 2;
    const int width = this->width() - 10;
    for (int i = 0; i < count; ++i)
        buttons_[static_cast<std::size_t>(i)]->setGeometry(8, top + i * rowHeight, width,
                                                           rowHeight);
}

void TRadioGroup::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    ArrangeButtons();
}

void TRadioGroup::changeEvent(QEvent* e) {
    QGroupBox::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        ArrangeButtons();
}

} // namespace platform

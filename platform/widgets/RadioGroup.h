#pragma once
// A radio group: a framed caption over one column of radio buttons made from Items,
// with exactly one of them selected once ItemIndex is set.

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QEvent;
class QRadioButton;
class QResizeEvent;

namespace platform {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
    // Items first: ItemIndex is bounded by the items already there.
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)

public:
    explicit TRadioGroup(QWidget* owner = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList& items);

    // -1 when no item is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);

    QRadioButton* Button(int index) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void ArrangeButtons();
    void UpdateTabStop();

    std::vector<QRadioButton*> buttons_;
};

} // namespace platform

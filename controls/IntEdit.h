#pragma once
// Contract for the integer edit control; the implementation may add to it but keeps these.

#include "platform/Edit.h" // platform::TCustomEdit (a QLineEdit raising OnKeyDown/OnKeyUp/OnExit)
#include "controls/IntEditModel.h" // the window-free value model

class TIntEdit : public platform::TCustomEdit {
    Q_OBJECT
    // The writers are the properties' WRITE, so a stored layout goes through them in order.
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(int LineSize READ LineSize WRITE SetLineSize)
    Q_PROPERTY(int PageSize READ PageSize WRITE SetPageSize)

public:
    explicit TIntEdit(QWidget* owner = nullptr);

    int Max() const;
    int Min() const;
    int Position() const;
    int LineSize() const;
    int PageSize() const;

    void SetMax(int value);
    void SetMin(int value);
    void SetPosition(int value);
    void SetLineSize(int value);
    void SetPageSize(int value);

    platform::TNotifyEvent OnChange; // the control's own change event

    void EditKeyDown(QObject* Sender, platform::Word& Key, platform::TShiftState Shift);
    void EditKeyUp(QObject* Sender, platform::Word& Key, platform::TShiftState Shift);
    void EditExit(QObject* Sender); // the exit commit; may raise platform::EConvertError
};

#pragma once
// The integer edit control: a platform edit bound to the window-free IntEditModel.

#include "controls/IntEditModel.h"
#include "platform/widgets/Edit.h"

#include <string_view>

namespace controls {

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

    // The value a text stands for, or Position; may raise platform::EConvertError.
    int TextToPosition(std::string_view text) const;
    // Whether a digit key went down since the last completed step-key commit.
    bool DigitsTyped() const;

protected:
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    // The per-keystroke text signals are not for the control's users: OnChange is.
    using QLineEdit::textChanged;
    using QLineEdit::textEdited;

    class View final : public IntEditView {
    public:
        explicit View(TIntEdit& edit) : edit_(edit) {}
        std::string GetText() const override { return edit_.Text(); }
        void SetText(std::string_view text) override { edit_.SetText(text); }
        void Invalidate() override { edit_.Invalidate(); }

    private:
        TIntEdit& edit_;
    };

    View view_; // before model_: the model writes its first text
    IntEditModel model_;
};

} // namespace controls

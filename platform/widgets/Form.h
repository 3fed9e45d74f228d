#pragma once
// The form: a top-level window built from a stored layout (what of it the platform reads is
// in platform/widgets/Layout.h), with the dialog keys (Tab order, Enter to the focused or
// default button, Esc to the cancel button).

#include "platform/widgets/Application.h"

#include <QString>
#include <QWidget>

#include <new>
#include <string>
#include <string_view>

class QCloseEvent;
class QKeyEvent;
class QShowEvent;
class QPushButton;

namespace platform {

class TForm : public QWidget {
    Q_OBJECT
    // Stored with the layout and applied through their writers.
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(QString OnCreate READ OnCreate WRITE SetOnCreate)

public:
    explicit TForm(QWidget* owner = nullptr);
    ~TForm() override;

    std::string Caption() const;
    void SetCaption(std::string_view caption);

    // The stored place of the window's outer corner. Where the screen's free area is too
    // small for the window there, it opens moved just as far as needed to fit; the stored
    // place stays what it is.
    int Left() const { return left_; }
    void SetLeft(int value);
    int Top() const { return top_; }
    void SetTop(int value);

    // The character height in pixels, stored negated (-13 is 13 pixels).
    int FontHeight() const;
    void SetFontHeight(int value);

    // The name of the slot run once the layout has been applied; see Loaded.
    QString OnCreate() const { return onCreate_; }
    void SetOnCreate(const QString& handler) { onCreate_ = handler; }

    // The buttons the layout marks with the dynamic properties Default and Cancel.
    QPushButton* DefaultButton() const { return defaultButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

protected:
    // Finishes a form whose layout has just been applied: fixes its size, takes over
    // the buttons' keys and runs OnCreate. Call it once. The first control of the tab
    // cycle gets the focus when the window is first activated. Throws std::logic_error
    // when OnCreate names no slot of the form.
    void Loaded();

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool DialogKey(QKeyEvent* e);
    void KeepOnScreen();

    int left_ = 0;
    int top_ = 0;
    bool placed_ = false;
    QString onCreate_;
    QPushButton* defaultButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// Makes a form and stores it in reference. As the program-wide variable may be read
// while the form is being built, it holds the form's address before construction.
template <class TFormClass> void CreateForm(TFormClass*& reference) {
    void* storage = ::operator new(sizeof(TFormClass));
    reference = static_cast<TFormClass*>(storage);
    try {
        reference = new (storage) TFormClass();
    } catch (...) {
        reference = nullptr;
        ::operator delete(storage);
        throw;
    }
    if (MainForm() == nullptr)
        SetMainForm(reference);
}

// Shows the main form and runs the message loop until Terminate; returns its exit code.
int Run();

} // namespace platform

#include "tests/support/ModalBoxes.h"

#include "controls/IntEdit.h"
#include "platform/core/Convert.h"

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using controls::TIntEdit;

using platform::TShiftState;
using platform::Word;
using testsupport::ModalBoxes;

// Users of the control see only its own change event.
template <class T>
concept HasPublicTextSignals = requires {
    &T::textChanged;
    &T::textEdited;
};
static_assert(HasPublicTextSignals<QLineEdit>);
static_assert(!HasPublicTextSignals<TIntEdit>);

// A window that records the keys its controls pass on to it.
class Window : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

// Qt Test presses the modifier keys on their own; those may go on to the window.
long StepOrArrowKeys(const std::vector<int>& keys) {
    return std::count_if(keys.begin(), keys.end(),
                         [](int key) { return key >= Qt::Key_Home && key <= Qt::Key_PageDown; });
}

bool Activate(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// A window holding the control under test, a plain platform edit and a button.
class EditWindow : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        edit = new TIntEdit(&window);
        plain = new platform::TCustomEdit(&window);
        button = new QPushButton("Other", &window);
        layout->addWidget(edit);
        layout->addWidget(plain);
        layout->addWidget(button);
        edit->SetMax(999);
        edit->SetPosition(5);
        edit->OnChange = [this](QObject* sender) {
            ++changes;
            changeSender = sender;
        };
        ASSERT_TRUE(Activate(&window));
        FocusEdit();
    }

    void FocusEdit() {
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }

    // Replaces the edit's text by typing, as the user does after selecting it all.
    void Type(const QString& typed) {
        edit->selectAll();
        QTest::keyClicks(edit, typed);
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(edit, key, modifiers);
    }

    Window window;
    TIntEdit* edit = nullptr;
    platform::TCustomEdit* plain = nullptr;
    QPushButton* button = nullptr;
    int changes = 0;
    QObject* changeSender = nullptr;
};

TEST_F(EditWindow, EnteringByKeyboardSelectsTheWholeText) {
    edit->SetPosition(123);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Backtab, Qt::ShiftModifier); // button -> plain
    QTest::keyClick(plain, Qt::Key_Backtab, Qt::ShiftModifier);  // plain -> edit
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "123");
}

TEST_F(EditWindow, DoubleClickInTheControlPlacesTheCaretAndSelectsNothing) {
    edit->SetPosition(123);
    plain->setText("word");
    const QPoint inside(edit->width() / 2, edit->height() / 2);
    QTest::mouseDClick(plain, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(plain->selectedText(), "word"); // the platform edit's own double-click

    const QPoint onText(2, edit->height() / 2); // before the first digit
    edit->setCursorPosition(3);
    QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, onText);
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), edit->cursorPositionAt(onText));
    EXPECT_LT(edit->cursorPosition(), 3);
}

// --- the integer edit control ---------------------------------------------------

TEST_F(EditWindow, StepKeysCommitAtOnceWithOnChangeFromTheControl) {
    struct Row {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int position;
        int changes;
    };
    const std::vector<Row> rows = {
        {"Up", Qt::Key_Up, Qt::NoModifier, 6, 1},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 11, 2},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, 6, 3},
        {"Shift+Up steps like Up", Qt::Key_Up, Qt::ShiftModifier, 7, 4},
        {"Ctrl+Down steps like Down", Qt::Key_Down, Qt::ControlModifier, 6, 5},
        {"Home goes to Max", Qt::Key_Home, Qt::NoModifier, 999, 6},
        {"End goes to Min", Qt::Key_End, Qt::NoModifier, 0, 7},
        {"keypad Up without Num Lock", Qt::Key_Up, Qt::KeypadModifier, 1, 8},
        {"Left only moves the caret", Qt::Key_Left, Qt::NoModifier, 1, 8},
        {"Right only moves the caret", Qt::Key_Right, Qt::NoModifier, 1, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Key(row.key, row.modifiers);
        EXPECT_EQ(edit->Position(), row.position);
        EXPECT_EQ(edit->text(), QString::number(row.position));
        EXPECT_EQ(changes, row.changes);
    }
    EXPECT_EQ(changeSender, edit);
    EXPECT_EQ(StepOrArrowKeys(window.keys), 0); // none of them went on to the window
}

TEST_F(EditWindow, StepKeysAreTheControlsAheadOfTheWindowsShortcuts) {
    int fired = 0;
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home}) {
        auto* shortcut = new QShortcut(QKeySequence(key), &window);
        QObject::connect(shortcut, &QShortcut::activated, [&fired] { ++fired; });
    }
    Key(Qt::Key_Up);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(edit->Position(), 1);
    Key(Qt::Key_Home);
    EXPECT_EQ(edit->Position(), 999);
    EXPECT_EQ(fired, 0);
}

// Whether the platform's input methods (the compose table that takes a dead key and the
// key after it, IBus) may take the keys of the focused control, asked as they ask it.
bool FocusTakesInputMethods() {
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
    return query.value(Qt::ImEnabled).toBool();
}

// The number field takes none, so every key, a dead key too, goes down to EditKeyDown; the
// plain edit still composes.
TEST_F(EditWindow, TakesNoInputMethod) {
    EXPECT_FALSE(FocusTakesInputMethods());
    plain->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(plain->hasFocus());
    EXPECT_TRUE(FocusTakesInputMethods());
}

TEST_F(EditWindow, LeftAndRightMoveTheCaretOnly) {
    Type("42");
    Key(Qt::Key_Left);
    EXPECT_EQ(edit->cursorPosition(), 1);
    Key(Qt::Key_Right);
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_EQ(edit->Position(), 5);
    EXPECT_EQ(edit->text(), "42");
    EXPECT_EQ(changes, 0);
}

TEST_F(EditWindow, DigitsFromAnyDigitKeyAreTakenOverByTheNextStepKey) {
    struct Row {
        const char* what;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        int position; // after Up
    };
    const std::vector<Row> rows = {
        {"main row", {{Qt::Key_2, Qt::NoModifier}, {Qt::Key_5, Qt::NoModifier}}, 25},
        {"keypad", {{Qt::Key_2, Qt::KeypadModifier}, {Qt::Key_5, Qt::KeypadModifier}}, 25},
        // Shift+1 types "!", which is no number: the step applies to the committed value.
        {"shifted digit", {{Qt::Key_Exclam, Qt::ShiftModifier}}, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        edit->SetPosition(5);
        edit->selectAll();
        for (const auto& [key, modifiers] : row.keys)
            Key(key, modifiers);
        EXPECT_TRUE(edit->DigitsTyped());
        EXPECT_EQ(edit->Position(), 5); // typing alone commits nothing
        Key(Qt::Key_Up);
        EXPECT_EQ(edit->Position(), row.position);
        EXPECT_EQ(edit->text(), QString::number(row.position));
    }
    Key(Qt::Key_Up);
    EXPECT_EQ(edit->Position(), 7);
}

TEST_F(EditWindow, EachAutoRepeatedKeyDownIsOneCommit) {
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(edit, &repeat);
    }
    EXPECT_EQ(edit->Position(), 8);
    EXPECT_EQ(changes, 3);
}

TEST_F(EditWindow, TabCommitsTypedTextWithoutOnChange) {
    Type("500");
    Key(Qt::Key_Tab);
    ASSERT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->Position(), 500);
    EXPECT_EQ(edit->text(), "500");
    EXPECT_EQ(changes, 0);

    QTest::keyClick(plain, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(edit->hasFocus());
    Key(Qt::Key_Up); // the flag survived the exit: the text is taken over again
    EXPECT_EQ(edit->Position(), 500);
    EXPECT_EQ(changes, 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(edit->Position(), 501);
}

TEST_F(EditWindow, ClickOnAnotherControlCommitsTheText) {
    Type("007");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(edit->Position(), 7);
    EXPECT_EQ(edit->text(), "7");
}

TEST_F(EditWindow, NeitherDeactivationNorEnterCommits) {
    Type("42");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(window.keys, std::vector<int>{Qt::Key_Return});
    QWidget elsewhere;
    ASSERT_TRUE(Activate(&elsewhere));
    EXPECT_EQ(edit->Position(), 5);
    EXPECT_EQ(edit->text(), "42");

    ASSERT_TRUE(Activate(&window));
    ASSERT_TRUE(edit->hasFocus());
    Key(Qt::Key_Tab);
    EXPECT_EQ(edit->Position(), 42);
}

TEST_F(EditWindow, ConversionErrorOnExitShowsTheBoxAndChangesNothing) {
    Type("5");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Minus);
    ModalBoxes boxes;
    Key(Qt::Key_Tab);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, "Tallyfold v.1.0");
    EXPECT_EQ(boxes.seen[0].text, "'-' is not a valid integer value.");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(edit->Position(), 5);
    EXPECT_EQ(edit->text(), "-");
    EXPECT_TRUE(edit->DigitsTyped());
}

TEST_F(EditWindow, ConversionErrorOnStepKeyShowsTheBoxAndKeepsTheKeyFromTheEdit) {
    Type("5");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Minus);
    ASSERT_EQ(edit->cursorPosition(), 1);
    ModalBoxes boxes;
    Key(Qt::Key_Home);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "'-' is not a valid integer value.");
    EXPECT_EQ(edit->cursorPosition(), 1); // Home did not move the caret
    EXPECT_EQ(edit->Position(), 5);
    EXPECT_EQ(edit->text(), "-");
    EXPECT_TRUE(edit->DigitsTyped());
    EXPECT_EQ(changes, 0);
}

TEST_F(EditWindow, ReadOnlyBlocksTypingButNotStepping) {
    edit->setReadOnly(true);
    Key(Qt::Key_Up);
    EXPECT_EQ(edit->Position(), 6);
    Type("7");
    EXPECT_EQ(edit->text(), "6");
}

TEST(IntEditProperties, StoredLayoutGoesThroughTheWritersInOrder) {
    struct Row {
        const char* what;
        int max, min, position;
        int loadedMax;
        QString text;
    };
    const std::vector<Row> rows = {
        {"start field", 999, 0, 0, 999, "0"},
        {"digits field", 3, 1, 1, 3, "1"},
        {"Max below zero loads as zero", -5, -10, -7, 0, "-7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TIntEdit edit;
        EXPECT_EQ(edit.text(), "0");
        for (const auto& [name, value] : {std::pair{"Max", row.max},
                                          {"Min", row.min},
                                          {"Position", row.position},
                                          {"LineSize", 1},
                                          {"PageSize", 5}})
            ASSERT_TRUE(edit.setProperty(name, value));
        EXPECT_EQ(edit.property("Max").toInt(), row.loadedMax);
        EXPECT_EQ(edit.Min(), row.min);
        EXPECT_EQ(edit.Position(), row.position);
        EXPECT_EQ(edit.text(), row.text);
    }
}

} // namespace

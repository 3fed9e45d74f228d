// The platform edit: its key and exit events, raised with virtual-key codes, and its text.
#include "platform/widgets/Edit.h"
#include "platform/core/Convert.h"
#include "tests/support/ModalBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::TShiftState;
using platform::Word;
namespace vk = platform::vk;
using testsupport::ModalBoxes;

// A window that records the keys its controls pass on to it.
class Window : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

bool Activate(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// A window holding the edit under test and a button to move the focus to.
class PlatformEdit : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        plain = new platform::TCustomEdit(&window);
        button = new QPushButton("Other", &window);
        layout->addWidget(plain);
        layout->addWidget(button);
        ASSERT_TRUE(Activate(&window));
        plain->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(plain->hasFocus());
    }

    Window window;
    platform::TCustomEdit* plain = nullptr;
    QPushButton* button = nullptr;
};

struct Raised {
    Word key;
    TShiftState shift;
    QString textThen;
};

TEST_F(PlatformEdit, KeyDownCarriesTheVirtualKeyAndModifiersBeforeTheEditHandlesIt) {
    std::vector<Raised> downs;
    plain->OnKeyDown = [&](QObject* sender, Word& key, TShiftState shift) {
        EXPECT_EQ(sender, plain);
        downs.push_back({key, shift, plain->text()});
    };
    struct Row {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Word vk;
        TShiftState shift;
    };
    const std::vector<Row> rows = {
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, vk::Prior, 0},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, vk::Next, 0},
        {"End", Qt::Key_End, Qt::NoModifier, vk::End, 0},
        {"Home", Qt::Key_Home, Qt::NoModifier, vk::Home, 0},
        {"Left", Qt::Key_Left, Qt::NoModifier, vk::Left, 0},
        {"Up", Qt::Key_Up, Qt::NoModifier, vk::Up, 0},
        {"Right", Qt::Key_Right, Qt::NoModifier, vk::Right, 0},
        {"Down", Qt::Key_Down, Qt::NoModifier, vk::Down, 0},
        {"Shift+Up", Qt::Key_Up, Qt::ShiftModifier, vk::Up, platform::ssShift},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier, vk::Down, platform::ssAlt},
        {"digit 0", Qt::Key_0, Qt::NoModifier, vk::Digit0, 0},
        {"digit 9", Qt::Key_9, Qt::NoModifier, vk::Digit9, 0},
        {"keypad 0", Qt::Key_0, Qt::KeypadModifier, vk::Numpad0, 0},
        {"keypad 9", Qt::Key_9, Qt::KeypadModifier, vk::Numpad9, 0},
        {"Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, vk::Digit(1), platform::ssShift},
        {"letter", Qt::Key_B, Qt::NoModifier, vk::Letter('B'), 0},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, vk::Back, 0},
    };
    plain->setFocus();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        downs.clear();
        const QString before = plain->text();
        QTest::keyClick(plain, row.key, row.modifiers);
        ASSERT_FALSE(downs.empty());
        EXPECT_EQ(downs.back().key, row.vk); // Qt Test presses Shift and Alt first
        EXPECT_EQ(downs.back().shift, row.shift);
        EXPECT_EQ(downs.back().textThen, before);
    }
    EXPECT_EQ(plain->text(), "0909!"); // every key reached the edit after; Backspace took the "b"
}

TEST_F(PlatformEdit, KeyUpCarriesTheVirtualKey) {
    std::vector<Word> ups;
    plain->OnKeyUp = [&](QObject*, Word& key, TShiftState) { ups.push_back(key); };
    QTest::keyRelease(plain, Qt::Key_Up);
    QTest::keyRelease(plain, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(ups, (std::vector<Word>{vk::Up, vk::Numpad(5)}));
}

TEST_F(PlatformEdit, ADeadKeysPressKeptByTheInputMethodIsRaisedAtItsRelease) {
    std::string raised; // 'd' for a down, 'u' for an up
    plain->OnKeyDown = [&](QObject*, Word&, TShiftState) { raised += 'd'; };
    plain->OnKeyUp = [&](QObject*, Word&, TShiftState) { raised += 'u'; };
    const auto send = [&](QEvent::Type type, Qt::Key key, quint32 code) {
        QKeyEvent e(type, key, Qt::ShiftModifier, code, 0, 0);
        QApplication::sendEvent(plain, &e);
    };
    const auto downsAndUps = [&] { return std::exchange(raised, std::string()); };
    // Kept: only the release comes.
    send(QEvent::KeyRelease, Qt::Key_Dead_Circumflex, 15);
    EXPECT_EQ(downsAndUps(), "du");
    // Not kept: raised once, as it came.
    send(QEvent::KeyPress, Qt::Key_Dead_Circumflex, 15);
    send(QEvent::KeyRelease, Qt::Key_Dead_Circumflex, 15);
    EXPECT_EQ(downsAndUps(), "du");
    // Another key's release is only its up.
    send(QEvent::KeyRelease, Qt::Key_AsciiCircum, 15);
    EXPECT_EQ(downsAndUps(), "u");
    EXPECT_EQ(plain->text(), "");
}

TEST_F(PlatformEdit, EnterAndEscGoToTheWindowUnraisedWhileStepKeysStayInTheEdit) {
    int raised = 0;
    plain->OnKeyDown = [&](QObject*, Word&, TShiftState) { ++raised; };
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Up, Qt::Key_PageDown})
        QTest::keyClick(plain, key);
    QTest::keyClick(plain, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(window.keys, (std::vector<int>{Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}));
    EXPECT_EQ(raised, 2);
}

TEST_F(PlatformEdit, KeySetToZeroByTheHandlerDoesNotReachTheEdit) {
    plain->OnKeyDown = [](QObject*, Word& key, TShiftState) {
        if (key == vk::Letter('A'))
            key = 0;
    };
    QTest::keyClicks(plain, "bab");
    EXPECT_EQ(plain->text(), "bb");
    EXPECT_TRUE(window.keys.empty());
}

TEST_F(PlatformEdit, RaisingHandlerShowsTheStopBoxAndKeepsTheKeyFromTheEdit) {
    plain->OnKeyDown = [](QObject*, Word& key, TShiftState) {
        if (key == vk::Letter('X'))
            throw platform::EConvertError("'x' is not a valid integer value");
    };
    ModalBoxes boxes;
    QTest::keyClicks(plain, "axb");
    EXPECT_EQ(plain->text(), "ab");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, "Tallyfold v.1.0");
    EXPECT_EQ(boxes.seen[0].text, "'x' is not a valid integer value.");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.seen[0].buttons, QStringList{"OK"});
}

TEST_F(PlatformEdit, ExitIsRaisedOnlyWhenTheFocusMovesWithinTheWindow) {
    QWidget elsewhere;
    QMenu menu;
    menu.addAction("Item");
    struct Row {
        const char* what;
        std::function<void()> leave;
        bool raised;
        bool focusLeaves = true; // a popup sends the focus-out but keeps the focus widget
    };
    const std::vector<Row> rows = {
        {"Tab", [&] { QTest::keyClick(plain, Qt::Key_Tab); }, true},
        {"Shift+Tab", [&] { QTest::keyClick(plain, Qt::Key_Backtab, Qt::ShiftModifier); }, true},
        {"click on a button", [&] { QTest::mouseClick(button, Qt::LeftButton); }, true},
        {"focus set elsewhere in the window", [&] { button->setFocus(); }, true},
        {"another window activated", [&] { ASSERT_TRUE(Activate(&elsewhere)); }, false},
        {"a popup opened",
         [&] {
             menu.popup(plain->mapToGlobal(QPoint(0, 0)));
             ASSERT_TRUE(menu.isVisible());
         },
         false, false},
        {"focus cleared", [&] { plain->clearFocus(); }, false},
    };
    int exits = 0;
    plain->OnExit = [&](QObject* sender) {
        EXPECT_EQ(sender, plain);
        ++exits;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(Activate(&window));
        plain->setFocus();
        ASSERT_TRUE(plain->hasFocus());
        exits = 0;
        row.leave();
        EXPECT_NE(plain->hasFocus(), row.focusLeaves);
        EXPECT_EQ(exits, row.raised ? 1 : 0);
        menu.close();
        elsewhere.hide();
    }
}

TEST_F(PlatformEdit, WritingTheSameTextKeepsCaretAndSelection) {
    plain->SetText("12345");
    plain->setSelection(1, 2);
    plain->SetText("12345");
    EXPECT_EQ(plain->selectedText(), "23");
    plain->SetText("54321");
    EXPECT_EQ(plain->text(), "54321");
}

} // namespace

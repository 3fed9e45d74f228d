// The main window's focus and keys: the Tab cycle, the radio group, and which button Enter
// and Esc press from each control.

#include "platform/widgets/RadioGroup.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/PrintTo.h"

#include <QRadioButton>

#include <vector>

namespace {

using apptest::Describe;
using apptest::Focused;
using apptest::kStillRunning;
using apptest::LoopExitCode;
using apptest::MainWindowTest;
using apptest::Press;
using apptest::Type;
using testsupport::ModalBoxes;
using testsupport::PrintTo;

TEST_F(MainWindowTest, TabWalksTheCycleBothWaysFromTheFirstFocus) {
    ASSERT_EQ(Focused(), "edt_name");
    const std::vector<std::string> cycle = {"edt_ext",     "ie_start", "ie_end",     "ie_dpl",
                                            "item 'Name'", "btn_ok",   "btn_cancel", "edt_name"};
    for (const std::string& next : cycle) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focused(), next);
    }
    for (auto it = cycle.rbegin() + 1; it != cycle.rend(); ++it) {
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focused(), *it);
    }
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "edt_name");
}

TEST_F(MainWindowTest, ArrowKeysMoveTheChoiceAndTabStopsAtTheSelectedItem) {
    Form().RadioGroup1->Button(0)->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Down);
    EXPECT_EQ(Form().RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(Focused(), "item 'Extension'");

    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "btn_ok");
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "item 'Extension'");

    Press(Qt::Key_Up);
    EXPECT_EQ(Form().RadioGroup1->ItemIndex(), 0);
    EXPECT_FALSE(Form().RadioGroup1->Button(1)->isChecked());
}

// Entered from behind before it ever had the focus, the group takes it at the checked
// item; so does Tab after a click has moved the choice.
TEST_F(MainWindowTest, ShiftTabIntoTheGroupLandsOnTheCheckedItem) {
    Type("abc");
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "item 'Name'");
    Press(Qt::Key_Down);
    EXPECT_EQ(Form().RadioGroup1->ItemIndex(), 1);

    Form().ie_dpl->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "item 'Extension'");
    QTest::mouseClick(Form().RadioGroup1->Button(0), Qt::LeftButton);
    Form().btn_ok->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "item 'Name'");
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "ie_dpl");
}

struct KeyCase {
    const char* name;
    const char* focus; // a control's name, or "item" for the selected radio item
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool runsAction;
    bool ends;
};

class DialogKeys : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeys, PressTheRightButton) {
    const KeyCase& c = GetParam();
    Type("x"); // a name, so that the action would leave a trace
    QWidget* target = c.focus == std::string("item")
                          ? static_cast<QWidget*>(Form().RadioGroup1->Button(0))
                          : Form().findChild<QWidget*>(c.focus);
    ASSERT_NE(target, nullptr);
    target->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Focused(), Describe(target).toStdString());

    ModalBoxes boxes;
    Press(c.key, c.modifiers);

    EXPECT_EQ(Created(), c.runsAction ? QStringList{"x0"} : QStringList{});
    EXPECT_EQ(LoopExitCode(c.ends ? apptest::kLivenessMs : 200), c.ends ? 0 : kStillRunning);
    EXPECT_TRUE(boxes.seen.empty());
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, DialogKeys,
    ::testing::Values(
        KeyCase{"EnterInName", "edt_name", Qt::Key_Return, Qt::NoModifier, true, true},
        KeyCase{"EnterInExtension", "edt_ext", Qt::Key_Return, Qt::NoModifier, true, true},
        KeyCase{"EnterInIntegerEdit", "ie_end", Qt::Key_Return, Qt::NoModifier, true, true},
        KeyCase{"EnterInRadioGroup", "item", Qt::Key_Return, Qt::NoModifier, true, true},
        KeyCase{"KeypadEnter", "edt_name", Qt::Key_Enter, Qt::KeypadModifier, true, true},
        KeyCase{"EnterOnFocusedOk", "btn_ok", Qt::Key_Return, Qt::NoModifier, true, true},
        KeyCase{"EnterOnFocusedCancel", "btn_cancel", Qt::Key_Return, Qt::NoModifier, false, true},
        KeyCase{"ShiftEnterDoesNothing", "edt_name", Qt::Key_Return, Qt::ShiftModifier, false,
                false},
        KeyCase{"CtrlEnterOnButtonDoesNothing", "btn_ok", Qt::Key_Return, Qt::ControlModifier,
                false, false},
        KeyCase{"EscInName", "edt_name", Qt::Key_Escape, Qt::NoModifier, false, true},
        KeyCase{"EscInIntegerEdit", "ie_start", Qt::Key_Escape, Qt::NoModifier, false, true},
        KeyCase{"EscInRadioGroup", "item", Qt::Key_Escape, Qt::NoModifier, false, true},
        KeyCase{"EscOnOk", "btn_ok", Qt::Key_Escape, Qt::NoModifier, false, true},
        KeyCase{"AltEscDoesNothing", "edt_name", Qt::Key_Escape, Qt::AltModifier, false, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

} // namespace

// The main window's action: the series it creates in its base, the boxes, which typed
// digits count, and the end of the run.

#include "tests/app/MainWindowFixture.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/PrintTo.h"

namespace {

using apptest::kStillRunning;
using apptest::LoopExitCode;
using apptest::MainWindowTest;
using apptest::Press;
using apptest::Type;
using testsupport::ModalBoxes;
using testsupport::PrintTo;

// Name disc, start 1, and 3 typed into ie_end but not committed by leaving it.
void TypeDiscFromOneToUncommittedThree() {
    Type("disc");
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Type("1");
    Press(Qt::Key_Tab);
    Type("3");
}

// The typical run's keys, up to the last input: digits raised with Up.
void FillDisc1To3With2Digits() {
    TypeDiscFromOneToUncommittedThree();
    Press(Qt::Key_Tab);
    Press(Qt::Key_Up);
}

TEST_F(MainWindowTest, TypicalRunCreatesTheSeriesAndEnds) {
    ModalBoxes boxes;
    FillDisc1To3With2Digits();
    Press(Qt::Key_Return);
    EXPECT_EQ(Created(), QStringList({"disc01", "disc02", "disc03"}));
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(LoopExitCode(), 0);
}

TEST_F(MainWindowTest, ExistingDirectoryGivesOneErrorBoxAndTheRunGoesOn) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("disc02"));
    ModalBoxes boxes;
    FillDisc1To3With2Digits();
    Press(Qt::Key_Return);
    EXPECT_EQ(Created(), QStringList({"disc01", "disc02", "disc03"}));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, "Error");
    EXPECT_EQ(boxes.seen[0].text, "Cannot create directory.");
    EXPECT_EQ(LoopExitCode(), 0);
}

TEST_F(MainWindowTest, NothingToCreateEndsSilently) {
    ModalBoxes boxes;
    Press(Qt::Key_Return); // empty name
    EXPECT_TRUE(Created().isEmpty());
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(LoopExitCode(), 0);
}

TEST_F(MainWindowTest, PlacementExtensionPutsTheNumberAfterTheExtension) {
    Type("disc");
    Press(Qt::Key_Tab);
    Type("iso");
    Press(Qt::Key_Tab);
    Type("1");
    Press(Qt::Key_Tab);
    Type("2");
    Press(Qt::Key_Tab);
    Press(Qt::Key_Up);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Down); // "Extension"
    Press(Qt::Key_Return);
    EXPECT_EQ(Created(), QStringList({"disc.iso01", "disc.iso02"}));
    EXPECT_EQ(LoopExitCode(), 0);
}

TEST_F(MainWindowTest, DigitsTypedJustBeforeEnterCount) {
    TypeDiscFromOneToUncommittedThree();
    ASSERT_EQ(Form().ie_end->Position(), 0);
    Press(Qt::Key_Return);
    EXPECT_EQ(Created(), QStringList({"disc1", "disc2", "disc3"}));
    EXPECT_EQ(LoopExitCode(), 0);
}

TEST_F(MainWindowTest, DigitsTypedBeforeAClickOnMakeItCount) {
    TypeDiscFromOneToUncommittedThree();
    ASSERT_EQ(Form().ie_end->Position(), 0);
    QTest::mouseClick(Form().btn_ok, Qt::LeftButton);
    EXPECT_EQ(Created(), QStringList({"disc1", "disc2", "disc3"}));
    EXPECT_EQ(LoopExitCode(), 0);
}

TEST_F(MainWindowTest, BadNumberShowsTheConversionBoxAndRunsNothing) {
    ModalBoxes boxes;
    Type("disc");
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Type("-");
    Press(Qt::Key_Return);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, "Tallyfold v.1.0");
    EXPECT_EQ(boxes.seen[0].text, "'-' is not a valid integer value.");
    EXPECT_TRUE(Created().isEmpty());
    EXPECT_EQ(LoopExitCode(200), kStillRunning);
    EXPECT_TRUE(Form().isVisible());
}

// A field left with text that is no number keeps its value, and the action reads it: after
// the box that leaving it showed, Make IT! runs, however it is pressed.
struct AfterBadNumber {
    const char* name;
    bool inStart; // the bad text in ie_start (End raised to 1 first), else in ie_end
    const char* text;
    void (*makeIt)(app::TForm1&);
    QStringList made;
};

class MainWindowAfterBadNumber : public MainWindowTest,
                                 public testing::WithParamInterface<AfterBadNumber> {};

TEST_P(MainWindowAfterBadNumber, MakeItReadsTheValueTheFieldKept) {
    const AfterBadNumber& c = GetParam();
    ModalBoxes boxes;
    Type("n");
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab); // ie_end
    if (c.inStart) {
        Press(Qt::Key_Up);
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
    }
    Type(c.text);
    Press(Qt::Key_Tab);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, QString("'%1' is not a valid integer value.").arg(c.text));
    // As the desktop does once the box has gone.
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    c.makeIt(Form());
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(Created(), c.made);
    EXPECT_EQ(LoopExitCode(), 0);
}

void ClickMakeIt(app::TForm1& form) {
    QTest::mouseClick(form.btn_ok, Qt::LeftButton);
}

void ClickNameAndEnter(app::TForm1& form) {
    QTest::mouseClick(form.edt_name, Qt::LeftButton);
    Press(Qt::Key_Return);
}

void EnterWhereTheFocusWent(app::TForm1&) {
    Press(Qt::Key_Return);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MainWindowAfterBadNumber,
    testing::Values(
        AfterBadNumber{"StartDashThenClick", true, "-", ClickMakeIt, {"n0", "n1"}},
        AfterBadNumber{"StartDashThenEnterInName", true, "-", ClickNameAndEnter, {"n0", "n1"}},
        AfterBadNumber{
            "EndOutOfRangeThenEnterInSize", false, "2147483648", EnterWhereTheFocusWent, {"n0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ClosingTheWindowEndsTheLoopWithZeroAndLeavesItUpTillThen) {
    bool upAfterClose = false;
    QTimer::singleShot(0, [&] {
        Form().close();
        upAfterClose = Form().isVisible();
    });
    EXPECT_EQ(LoopExitCode(), 0);
    EXPECT_TRUE(upAfterClose);
    EXPECT_TRUE(Created().isEmpty());
}

} // namespace

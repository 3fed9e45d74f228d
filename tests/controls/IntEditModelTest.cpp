/*
 * Checks an IntEditModel without a window, against a fake edit whose text, effective writes and
 * repaints can be read back. Except for the stored-layout cases, the tests start from a Bound,
 * which sets a range and position and counts change events. Typing is imitated in two halves:
 * key-downs raise the model's digits-typed flag, then the finished text is placed in the fake. The
 * flag and the text can therefore be set apart from each other, which matters because a step key
 * consults the flag while leaving the edit reads the text regardless. Each outcome is compared as
 * position, text, event count and flag.
 */
#include "controls/IntEditModel.h"

#include "platform/core/Convert.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

using controls::IntEditModel;
using platform::Word;
namespace vk = platform::vk;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A text standing in for the edit; counts what the model asks of it.
class FakeEdit : public controls::IntEditView {
public:
    // Tests assign this directly to imitate deleting or pasting: the model gets no key and no
    // write is counted.
    std::string text;
    int writes = 0; // writes that changed the text
    int repaints = 0;

    std::string GetText() const override { return text; }
    // Setting the text already shown is not counted, so an unchanged count means that nothing
    // visible was overwritten, not that the model made no call.
    void SetText(std::string_view t) override {
        if (t != text) {
            text = std::string(t);
            ++writes;
        }
    }
    void Invalidate() override { ++repaints; }
};

// The model bound to a fake edit, with its change event counted.
struct Bound {
    // Must stay declared before the model: members are initialised in declaration order, and the
    // model's constructor already puts "0" into the edit it is given.
    FakeEdit edit;
    IntEditModel model{edit};
    int changes = 0;

    Bound() {
        // The handler holds the address of this object, so a Bound must not be copied or moved.
        // The tests keep each one as a local.
        model.OnChange = [this] { ++changes; };
    }
    Bound(std::int32_t min, std::int32_t max, std::int32_t position) : Bound() {
        // Max goes first because Min is clamped to the current Max. With the default range 0..10,
        // setting Min to 20 before Max to 50 would leave Min at 10. These writers may repaint, so
        // tests take the repaint count as a baseline afterwards instead of expecting zero.
        model.SetMax(max);
        model.SetMin(min);
        model.SetPosition(position);
    }

    // Presses the key of each character, then leaves the edit showing the typed text.
    void Type(const std::string& typed) {
        for (char c : typed) {
            // The cast keeps the argument of isdigit and isalpha within the range they are defined
            // for; a negative char would be undefined behaviour.
            const unsigned char u = static_cast<unsigned char>(c);
            // Digits are what raise the flag. "-40" sends minus, 4 and 0 and raises it, while
            // "abc" or "-" alone leaves it down. Characters such as '+' and a blank are sent as
            // Space.
            model.EditKeyDown(std::isdigit(u)   ? vk::Digit(c - '0')
                              : std::isalpha(u) ? vk::Letter(static_cast<char>(std::toupper(u)))
                              : c == '-'        ? vk::OemMinus
                                                : vk::Space);
        }
        // Placed after the keys, so the model sees the whole text at its next step or exit and no
        // half-typed state.
        edit.text = typed;
    }
};

TEST(IntEditModel, StartsWithItsDefaultsAndTheTextZero) {
    Bound b;
    EXPECT_EQ(b.model.Min(), 0);
    EXPECT_EQ(b.model.Max(), 10);
    EXPECT_EQ(b.model.Position(), 0);
    EXPECT_EQ(b.model.LineSize(), 1);
    EXPECT_EQ(b.model.PageSize(), 5);
    EXPECT_FALSE(b.model.DigitsTyped());
    EXPECT_EQ(b.edit.text, "0");
    EXPECT_EQ(b.edit.repaints, 0); // set directly, not through the writers
}

TEST(IntEditModel, StepKeysWalkTheRangeAndFireOnChangeEachTime) {
    struct Row {
        const char* what;
        Word key;
        std::int32_t position;
    };
    // One model runs through all rows, so each expected position builds on the row before: 5+1=6,
    // 6+5=11, 11-5=6, 6-5=1, then 1-5=-4 is clamped to 0. Home and End jump to Max and Min
    // respectively, not to the ends of the text.
    const std::vector<Row> walk = {
        {"Up adds LineSize", vk::Up, 6},
        {"Page Up adds PageSize", vk::Prior, 11},
        {"Page Down subtracts PageSize", vk::Next, 6},
        {"Page Down again", vk::Next, 1},
        {"Page Down clamps at Min", vk::Next, 0},
        {"Home goes to Max", vk::Home, 999},
        {"Up at Max stays and still fires", vk::Up, 999},
        {"End goes to Min", vk::End, 0},
        {"Down at Min stays and still fires", vk::Down, 0},
    };
    Bound b(0, 999, 5);
    int changes = 0;
    for (const Row& row : walk) {
        SCOPED_TRACE(row.what);
        const int repaints = b.edit.repaints;
        b.model.EditKeyDown(row.key);
        EXPECT_EQ(b.model.Position(), row.position);
        EXPECT_EQ(b.edit.text, std::to_string(row.position));
        // Exactly one event per key, also when the clamp leaves the position where it was.
        EXPECT_EQ(b.changes, ++changes);
        // Requires at least one repaint, without fixing how many a step may cause.
        EXPECT_GT(b.edit.repaints, repaints);
    }
}

struct TypedCase {
    const char* name;
    const char* text;
    bool byDigitKeys; // false: the text got there without a digit key (deleted, pasted)
    Word key;
    std::int32_t position;
};

class StepAfterEditing : public testing::TestWithParam<TypedCase> {};

// From 0..999 at 5, after the edit, one step key commits.
TEST_P(StepAfterEditing, CommitsOnceAndShowsTheResult) {
    const TypedCase& c = GetParam();
    Bound b(0, 999, 5);
    if (c.byDigitKeys)
        b.Type(c.text);
    else
        b.edit.text = c.text;
    // The flag picks the path: when it is up and the text is a number, that number replaces the
    // step; otherwise the step is applied to the committed 5.
    b.model.EditKeyDown(c.key);
    EXPECT_EQ(b.model.Position(), c.position);
    EXPECT_EQ(b.edit.text, std::to_string(c.position));
    EXPECT_EQ(b.changes, 1);
    // The step key takes the flag down even when the text could not be used, so the following key
    // steps normally.
    EXPECT_FALSE(b.model.DigitsTyped());
}

// "1500" with Down gives 999, not 998, because the clamped number uses up the key. "12a" is no
// number, so Up gives 5+1=6, and " 5" with Down gives 5-1=4. Pasted "42" is ignored by Up for lack
// of the flag, which again gives 6.
INSTANTIATE_TEST_SUITE_P(
    Texts, StepAfterEditing,
    testing::Values(TypedCase{"TypedNumberIsTakenOverNotStepped", "25", true, vk::Up, 25},
                    TypedCase{"TypedNumberBeatsEnd", "25", true, vk::End, 25},
                    TypedCase{"TypedNumberAboveMaxIsClampedAndStepDropped", "1500", true, vk::Down,
                              999},
                    TypedCase{"TypedNegativeIsClampedToMin", "-40", true, vk::Prior, 0},
                    TypedCase{"LeadingZerosAreRead", "007", true, vk::Up, 7},
                    TypedCase{"TrailingLetterStepsFromCommitted", "12a", true, vk::Up, 6},
                    TypedCase{"PlusSignStepsFromCommitted", "+5", true, vk::Up, 6},
                    TypedCase{"LeadingBlankStepsFromCommitted", " 5", true, vk::Down, 4},
                    TypedCase{"EmptiedAfterDigitsStepsFromCommitted", "", true, vk::Up, 6},
                    TypedCase{"DeletedTextIsNotRead", "", false, vk::Up, 6},
                    TypedCase{"PastedNumberIsNotRead", "42", false, vk::Up, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntEditModel, SecondStepAfterTypingSteps) {
    Bound b(0, 999, 5);
    b.Type("25");
    // The first Up commits 25 and clears the flag; the second finds it clear and computes 25+1=26.
    // Both fire the event.
    b.model.EditKeyDown(vk::Up);
    b.model.EditKeyDown(vk::Up);
    EXPECT_EQ(b.model.Position(), 26);
    EXPECT_EQ(b.changes, 2);
}

struct FailingStep {
    const char* name;
    const char* text;
    Word key;
};

class StepConversionError : public testing::TestWithParam<FailingStep> {};

// From 0..999 at Max, so that the stepped value would lie outside the range.
TEST_P(StepConversionError, RaisesAndLeavesEverythingAsBeforeTheKey) {
    const FailingStep& c = GetParam();
    Bound b(0, 999, 999);
    // A real digit is needed first, since typing "-" alone would not raise the flag and the step
    // would then ignore the text. The text under test replaces the digit afterwards.
    b.Type("1");
    b.edit.text = c.text;
    const int repaints = b.edit.repaints;
    // The failed key must leave the flag up, otherwise the second attempt would step from 999
    // instead of raising again.
    for (int attempt = 0; attempt < 2; ++attempt) { // the next step meets the same text
        SCOPED_TRACE(attempt);
        try {
            b.model.EditKeyDown(c.key);
            FAIL() << "no conversion error";
        } catch (const platform::EConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(c.text) + "' is not a valid integer value");
        }
        EXPECT_EQ(b.model.Position(), 999);
        EXPECT_EQ(b.edit.text, c.text);
        EXPECT_TRUE(b.model.DigitsTyped());
        EXPECT_EQ(b.changes, 0);
        EXPECT_EQ(b.edit.repaints, repaints);
    }
}

// Unlike "12a" or "+5", which fall back quietly, these texts raise. The two numbers lie one above
// and one below the Int32 range; they are reported as errors, not clamped to 0..999 as "1500" is.
INSTANTIATE_TEST_SUITE_P(Texts, StepConversionError,
                         testing::Values(FailingStep{"MinusAloneAtMax", "-", vk::Up},
                                         FailingStep{"BeyondInt32", "2147483648", vk::Prior},
                                         FailingStep{"BelowInt32", "-2147483649", vk::Down}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExitCase {
    const char* name;
    const char* text;
    bool byDigitKeys;
    std::int32_t position;
};

class ExitCommit : public testing::TestWithParam<ExitCase> {};

// From 0..999 at 5.
TEST_P(ExitCommit, TakesTheTextOverWithoutOnChangeOrTouchingDigitsTyped) {
    const ExitCase& c = GetParam();
    Bound b(0, 999, 5);
    if (c.byDigitKeys)
        b.Type(c.text);
    else
        b.edit.text = c.text;
    // Sampled per row because it differs: typed digits leave it up, letters and pasted text leave
    // it down. Leaving the edit must preserve either state.
    const bool digitsTyped = b.model.DigitsTyped();
    const int repaints = b.edit.repaints;
    b.model.EditExit();
    EXPECT_EQ(b.model.Position(), c.position);
    EXPECT_EQ(b.edit.text, std::to_string(c.position));
    EXPECT_EQ(b.changes, 0);
    EXPECT_EQ(b.model.DigitsTyped(), digitsTyped);
    // Expected in every row, including "05" at 5, where the value stays the same and just the text
    // is normalised.
    EXPECT_GT(b.edit.repaints, repaints);
}

// Leaving reads the text whatever the flag says, so pasted "42" becomes 42 here although a step
// key ignores it. A text that is no number is replaced by the held position: "+5" and "abc" both
// end as "5". Numbers outside the range are clamped, 1500 to 999 and -4 to 0.
INSTANTIATE_TEST_SUITE_P(Texts, ExitCommit,
                         testing::Values(ExitCase{"TypedNumber", "500", true, 500},
                                         ExitCase{"LeadingZerosDropped", "007", true, 7},
                                         ExitCase{"MinusZero", "-0", true, 0},
                                         ExitCase{"SameValueRewritesText", "05", true, 5},
                                         ExitCase{"AboveMaxClamped", "1500", true, 999},
                                         ExitCase{"BelowMinClamped", "-4", true, 0},
                                         ExitCase{"EmptyShowsPositionAgain", "", false, 5},
                                         ExitCase{"LettersShowPositionAgain", "abc", true, 5},
                                         ExitCase{"PlusSignFallsBack", "+5", true, 5},
                                         ExitCase{"LeadingBlankFallsBack", " 7", true, 5},
                                         ExitCase{"PastedNumberIsRead", "42", false, 42}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IntEditModel, ExitWithMinusAloneRaisesAndChangesNothing) {
    Bound b(0, 999, 5);
    // Raises the flag, so that the check below can tell whether the failed exit cleared it.
    b.Type("5");
    b.edit.text = "-";
    const int repaints = b.edit.repaints;
    EXPECT_THROW(b.model.EditExit(), platform::EConvertError);
    EXPECT_EQ(b.model.Position(), 5);
    EXPECT_EQ(b.edit.text, "-");
    EXPECT_TRUE(b.model.DigitsTyped());
    EXPECT_EQ(b.edit.repaints, repaints);
}

TEST(IntEditModel, StepAfterExitCommitTakesTheSameTextAgainThenSteps) {
    Bound b(0, 999, 5);
    b.Type("500");
    b.model.EditExit();
    ASSERT_EQ(b.model.Position(), 500);
    ASSERT_EQ(b.changes, 0);
    // Leaving kept the flag up, so this key reads "500" once more: the position does not move, but
    // the event that the exit withheld fires now. The next key then steps to 501.
    b.model.EditKeyDown(vk::Up);
    EXPECT_EQ(b.model.Position(), 500);
    EXPECT_EQ(b.changes, 1);
    b.model.EditKeyDown(vk::Up);
    EXPECT_EQ(b.model.Position(), 501);
}

TEST(IntEditModel, OnlyStepAndDigitKeysDoAnything) {
    struct Row {
        const char* what;
        Word key;
        bool digit;
    };
    // Covers both ends of the two digit ranges and the codes directly outside them, so a bound
    // that is off by one shows up.
    const std::vector<Row> rows = {
        {"Left", vk::Left, false},
        {"Right", vk::Right, false},
        {"Backspace", vk::Back, false},
        {"Delete", vk::Delete, false},
        {"Letter A", vk::A, false},
        {"below '0'", vk::Digit0 - 1, false},
        {"above '9'", vk::Digit9 + 1, false},
        {"below keypad 0", vk::Numpad0 - 1, false},
        {"above keypad 9", vk::Numpad9 + 1, false},
        {"Minus", vk::OemMinus, false},
        {"none", 0, false},
        {"'0'", vk::Digit0, true},
        {"'9'", vk::Digit9, true},
        {"keypad 0", vk::Numpad0, true},
        {"keypad 9", vk::Numpad9, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh model for each row, as a raised flag would carry over into the next.
        Bound b(0, 999, 5);
        // Differs from the position on purpose: a commit by mistake would turn 5 into 12 or
        // rewrite the text.
        b.edit.text = "12";
        b.model.EditKeyDown(row.key);
        EXPECT_EQ(b.model.DigitsTyped(), row.digit);
        EXPECT_EQ(b.model.Position(), 5);
        EXPECT_EQ(b.edit.text, "12");
        EXPECT_EQ(b.changes, 0);
    }
}

TEST(IntEditModel, KeyUpDoesNothing) {
    Bound b(0, 999, 5);
    const int repaints = b.edit.repaints;
    // These keys would step, jump or raise the flag if they were handled on key-down.
    for (Word key : {vk::Up, vk::Home, vk::Digit0})
        b.model.EditKeyUp(key);
    EXPECT_EQ(b.model.Position(), 5);
    EXPECT_FALSE(b.model.DigitsTyped());
    EXPECT_EQ(b.changes, 0);
    EXPECT_EQ(b.edit.repaints, repaints);
}

struct StepSizeCase {
    const char* name;
    std::int32_t min, max, position, lineSize, pageSize;
    Word key;
    std::int32_t result;
};

class StepSizes : public testing::TestWithParam<StepSizeCase> {};

TEST_P(StepSizes, StepAndSaturateWithoutOverflow) {
    const StepSizeCase& c = GetParam();
    // Position is set through its clamping writer, so each case must start inside its own range.
    Bound b(c.min, c.max, c.position);
    b.model.SetLineSize(c.lineSize);
    b.model.SetPageSize(c.pageSize);
    b.model.EditKeyDown(c.key);
    EXPECT_EQ(b.model.Position(), c.result);
    EXPECT_EQ(b.changes, 1);
}

// The sign of a step size is honoured: Up with -2 gives 5-2=3, and Page Down with -3 gives 5+3=8.
// The Int32 rows need wider arithmetic: 0 minus the smallest Int32 is 2147483648, one more than
// Max, and must end at Max instead of wrapping to a negative number.
INSTANTIATE_TEST_SUITE_P(
    Sizes, StepSizes,
    testing::Values(
        StepSizeCase{"NegativeLineSizeUpGoesDown", 0, 999, 5, -2, 5, vk::Up, 3},
        StepSizeCase{"NegativePageSizePageDownGoesUp", 0, 999, 5, 1, -3, vk::Next, 8},
        StepSizeCase{"ZeroLineSizeStaysAndFires", 0, 999, 5, 0, 5, vk::Up, 5},
        StepSizeCase{"UpSaturatesAtInt32Max", kMin, kMax, kMax, 1, 5, vk::Up, kMax},
        StepSizeCase{"DownSaturatesAtInt32Min", kMin, kMax, kMin, kMax, 5, vk::Down, kMin},
        StepSizeCase{"PageUpSaturatesAtInt32Max", kMin, kMax, kMax - 1, 1, kMax, vk::Prior, kMax},
        StepSizeCase{"PageDownWithSmallestPageSize", kMin, kMax, 0, 1, kMin, vk::Next, kMax}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntEditModelWriters, DoNothingForTheValueAlreadyHeld) {
    Bound b(0, 999, 5);
    // Leaves "3" in the edit while 5 is committed. Setting the position to 5 must not replace the
    // pending text, which the write count would reveal.
    b.Type("3");
    const int repaints = b.edit.repaints, writes = b.edit.writes;
    b.model.SetMax(999);
    b.model.SetMin(0);
    b.model.SetPosition(5);
    b.model.SetLineSize(1);
    b.model.SetPageSize(5);
    EXPECT_EQ(b.edit.repaints, repaints);
    EXPECT_EQ(b.edit.writes, writes);
}

TEST(IntEditModelWriters, RepaintButNeitherFireOnChangeNorTouchDigitsTyped) {
    Bound b(0, 999, 5);
    b.Type("3");
    int repaints = b.edit.repaints;
    // The value 7 differs from what each writer holds when its turn comes: 999, 0, 5, 1 and 5. Min
    // may become 7 because Max is already 7 by then; equal bounds are allowed.
    const std::vector<std::pair<const char*, void (IntEditModel::*)(std::int32_t)>> writers = {
        {"SetMax", &IntEditModel::SetMax},           {"SetMin", &IntEditModel::SetMin},
        {"SetPosition", &IntEditModel::SetPosition}, {"SetLineSize", &IntEditModel::SetLineSize},
        {"SetPageSize", &IntEditModel::SetPageSize},
    };
    for (const auto& [what, writer] : writers) {
        SCOPED_TRACE(what);
        (b.model.*writer)(7);
        EXPECT_EQ(b.edit.repaints, ++repaints);
        EXPECT_EQ(b.changes, 0);
        EXPECT_TRUE(b.model.DigitsTyped());
    }
}

TEST(IntEditModelWriters, BoundsNeverCross) {
    Bound b(3, 10, 5);
    // The bound being set gives way and the other stays: Max 1 stops at Min 3, and later Min 20
    // stops at Max 10.
    b.model.SetMax(1);
    EXPECT_EQ(b.model.Max(), 3);
    b.model.SetMax(10);
    b.model.SetMin(20);
    EXPECT_EQ(b.model.Min(), 10);
    EXPECT_EQ(b.model.Max(), 10);
}

TEST(IntEditModelWriters, NewBoundLeavesPositionUntilTheNextCommit) {
    Bound b(0, 999, 8);
    // Lowering a bound does not pull the position along, so code reading Position cannot assume
    // that it lies within Min..Max.
    b.model.SetMax(5);
    EXPECT_EQ(b.model.Max(), 5);
    EXPECT_EQ(b.model.Position(), 8);
    EXPECT_EQ(b.edit.text, "8");

    const int repaints = b.edit.repaints;
    b.model.SetPosition(8); // compared before the clamp: nothing happens
    EXPECT_EQ(b.model.Position(), 8);
    EXPECT_EQ(b.edit.repaints, repaints);

    b.model.EditKeyDown(vk::Down); // 7, clamped to 5
    EXPECT_EQ(b.model.Position(), 5);
    EXPECT_EQ(b.edit.text, "5");
}

TEST(IntEditModelWriters, ExitCommitBringsAHeldValueBackIntoANewRange) {
    // Both texts end at 5 by different routes: "8" is read as a number and clamped, while "abc"
    // falls back to the held 8, which is clamped as well.
    for (const char* text : {"8", "abc"}) {
        SCOPED_TRACE(text);
        Bound b(0, 999, 8);
        b.model.SetMax(5);
        b.edit.text = text;
        b.model.EditExit();
        EXPECT_EQ(b.model.Position(), 5);
        EXPECT_EQ(b.edit.text, "5");
        EXPECT_EQ(b.changes, 0);
    }
}

TEST(IntEditModelWriters, SetPositionClampsAndWritesTheText) {
    Bound b(0, 999, 5);
    // The text shows the clamped value, not the requested one.
    b.model.SetPosition(1000);
    EXPECT_EQ(b.model.Position(), 999);
    EXPECT_EQ(b.edit.text, "999");
    b.model.SetPosition(-1);
    EXPECT_EQ(b.model.Position(), 0);
    EXPECT_EQ(b.edit.text, "0");
    EXPECT_EQ(b.changes, 0);
}

struct StoredCase {
    const char* name;
    std::int32_t max, min, position; // as stored
    std::int32_t loadedMax, loadedMin, loadedPosition;
};

class StoredLoad : public testing::TestWithParam<StoredCase> {};

// A stored layout applies Max, Min, Position, LineSize, PageSize through the writers.
TEST_P(StoredLoad, AppliesThePropertiesInStoredOrder) {
    const StoredCase& c = GetParam();
    // Built without a Bound so that the stored values meet the defaults 0..10, as they would when
    // loading.
    FakeEdit edit;
    IntEditModel model(edit);
    model.SetMax(c.max);
    model.SetMin(c.min);
    model.SetPosition(c.position);
    model.SetLineSize(1);
    model.SetPageSize(5);
    EXPECT_EQ(model.Max(), c.loadedMax);
    EXPECT_EQ(model.Min(), c.loadedMin);
    EXPECT_EQ(model.Position(), c.loadedPosition);
    EXPECT_EQ(edit.text, std::to_string(c.loadedPosition));
}

// 50, 20, 30 survives because Max precedes Min; the other way round Min would stop at the default
// Max 10. A Max of -5 is raised to the default Min 0 and is not revisited when Min then becomes
// -10, so the range is -10..0, in which -7 fits.
INSTANTIATE_TEST_SUITE_P(
    Layouts, StoredLoad,
    testing::Values(StoredCase{"StartOrEndField", 999, 0, 0, 999, 0, 0},
                    StoredCase{"DigitsField", 3, 1, 1, 3, 1, 1},
                    StoredCase{"RangeAboveTheDefaults", 50, 20, 30, 50, 20, 30},
                    StoredCase{"MaxBelowZeroLoadsAsZero", -5, -10, -7, 0, -10, -7}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

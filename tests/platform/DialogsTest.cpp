#include "tests/support/ModalBoxes.h"

#include "platform/core/Convert.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ErrorHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using testsupport::ModalBoxes;
using testsupport::SeenBox;

void ExpectStopBoxWithOneOk(const SeenBox& box) {
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QStringList{"OK"});
    EXPECT_TRUE(box.okIsDefault);
    EXPECT_TRUE(box.okIsEscape);
    EXPECT_EQ(box.modality, Qt::ApplicationModal);
    EXPECT_TRUE(box.fixedSize);
    EXPECT_LE(box.offCentre.manhattanLength(), 1);
    EXPECT_LE(std::abs(box.okOffCentre), 1);
    EXPECT_TRUE(box.okBelowIconAndText);
}

TEST(ErrorDialog, ShowsTheTextCaptionedErrorAndReturnsOnceDismissed) {
    ModalBoxes boxes;
    platform::ShowErrorDialog("Cannot create directory.");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, "Error");
    EXPECT_EQ(boxes.seen[0].text, "Cannot create directory.");
    ExpectStopBoxWithOneOk(boxes.seen[0]);
}

TEST(ErrorDialog, ShowsMarkupAsPlainTextUnderTheCaptionGiven) {
    ModalBoxes boxes;
    platform::ShowErrorDialog("'<b>1</b>' is not a valid integer value.", "Caption");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, "Caption");
    EXPECT_EQ(boxes.seen[0].text, "'<b>1</b>' is not a valid integer value.");
    ExpectStopBoxWithOneOk(boxes.seen[0]);
}

TEST(RunHandler, ReturnsTrueAndShowsNothingWhenTheHandlerCompletes) {
    ModalBoxes boxes;
    bool ran = false;
    EXPECT_TRUE(platform::RunHandler([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(platform::RunHandler({})); // an unassigned event is not called
    EXPECT_TRUE(boxes.seen.empty());
}

TEST(RunHandler, EndsTheHandlerAndShowsItsMessageWithAFullStop) {
    struct Row {
        const char* what;
        std::function<void()> raise;
        QString shown;
    };
    const std::vector<Row> rows = {
        {"conversion error", [] { platform::StrToInt("-"); }, "'-' is not a valid integer value."},
        {"standard exception", [] { throw std::runtime_error("Disk full"); }, "Disk full."},
        {"anything else", [] { throw 42; }, "Unknown error."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ModalBoxes boxes;
        bool after = false;
        EXPECT_FALSE(platform::RunHandler([&] {
            row.raise();
            after = true;
        }));
        EXPECT_FALSE(after);
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].caption, "Tallyfold v.1.0");
        EXPECT_EQ(boxes.seen[0].text, row.shown);
        ExpectStopBoxWithOneOk(boxes.seen[0]);
    }
}

} // namespace

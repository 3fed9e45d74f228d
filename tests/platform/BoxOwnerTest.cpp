// Whose the message boxes are: transient for the main window while it is up, and still
// modal and centred on the screen.
#include "tests/support/ModalBoxes.h"

#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ErrorHandler.h"
#include "platform/widgets/Form.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using testsupport::ModalBoxes;

struct Shown {
    const char* what;
    std::function<void()> show;
};

const Shown kBoxes[] = {
    {"error box", [] { platform::ShowErrorDialog("Cannot create directory."); }},
    {"error handler's box",
     [] { platform::RunHandler([] { throw std::runtime_error("Disk full"); }); }},
};

class BoxOwner : public ::testing::Test {
protected:
    void TearDown() override { platform::SetMainForm(nullptr); }
};

TEST_F(BoxOwner, IsTheMainWindowWhileItIsUp) {
    platform::TForm form;
    form.setGeometry(10, 10, 200, 100); // off the screen's centre
    platform::SetMainForm(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const Shown& box : kBoxes) {
        SCOPED_TRACE(box.what);
        ModalBoxes boxes;
        box.show();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].transientParent, form.windowHandle());
        EXPECT_EQ(boxes.seen[0].modality, Qt::ApplicationModal);
        EXPECT_LE(boxes.seen[0].offCentre.manhattanLength(), 1);
    }
}

TEST_F(BoxOwner, IsNoneWithoutAMainWindowOnTheScreen) {
    platform::TForm hidden;
    for (platform::TForm* main : {static_cast<platform::TForm*>(nullptr), &hidden}) {
        platform::SetMainForm(main);
        for (const Shown& box : kBoxes) {
            SCOPED_TRACE(std::string(box.what) + (main ? ", hidden window" : ", no window"));
            ModalBoxes boxes;
            box.show();
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(boxes.seen[0].transientParent, nullptr);
        }
    }
}

} // namespace

// The form's handler bound by name from the stored layout.
#include "platform/widgets/Form.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

class ProbeForm : public platform::TForm {
    Q_OBJECT

public:
    using TForm::Loaded;
    int created = 0;

public slots:
    void FormCreate() { ++created; }
};

TEST(FormOnCreate, RunsTheNamedSlotOnceTheLayoutIsApplied) {
    ProbeForm form;
    ASSERT_TRUE(form.setProperty("OnCreate", "FormCreate"));
    EXPECT_EQ(form.created, 0);
    form.Loaded();
    EXPECT_EQ(form.created, 1);
}

TEST(FormOnCreate, NoNameRunsNothing) {
    ProbeForm form;
    EXPECT_NO_THROW(form.Loaded());
    EXPECT_EQ(form.created, 0);
}

TEST(FormOnCreate, ANameThatIsNoSlotFailsLoudly) {
    ProbeForm form;
    form.setProperty("OnCreate", "FormCreat");
    try {
        form.Loaded();
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("'FormCreat()'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(form.created, 0);
}

} // namespace

#include "FormTest.moc"

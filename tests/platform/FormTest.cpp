// The form's handler bound by name from the stored layout, and its font while the layout
// is applied.
#include "platform/widgets/Form.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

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

// What a stored layout sets first: the form's face and its character height.
void SetStoredFont(ProbeForm& form) {
    form.setFont(QFont(QStringLiteral("Liberation Sans")));
    ASSERT_TRUE(form.setProperty("FontHeight", -13));
}

TEST(FormFont, TheApplicationHasTheFormsFontOnlyWhileTheLayoutIsApplied) {
    const QFont desktop = QApplication::font();
    ProbeForm form;
    SetStoredFont(form);
    // What a line edit lays its text out with before the form's font reaches it.
    EXPECT_EQ(QFont(), form.font());
    QLabel control(&form);

    form.Loaded();
    EXPECT_EQ(QApplication::font(), desktop);
    // Taking it back changes nothing on the form.
    EXPECT_EQ(form.font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(form.font().pixelSize(), 13);
    EXPECT_EQ(control.font(), form.font());
}

TEST(FormFont, AFormGoneBeforeItsLayoutWasAppliedGivesTheFontBack) {
    const QFont desktop = QApplication::font();
    {
        ProbeForm form;
        SetStoredFont(form);
        ASSERT_NE(QApplication::font(), desktop);
    }
    EXPECT_EQ(QApplication::font(), desktop);
}

} // namespace

#include "FormTest.moc"

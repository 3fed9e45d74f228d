// The main window with real key and mouse events: its layout, its keys and the action
// into a fresh temporary directory.

#include "app/MainIcon.h"
#include "app/Settings.h"
#include "app/main.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/RadioGroup.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/PrintTo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ModalBoxes;
using testsupport::PrintTo;

constexpr int kStillRunning = -1000;

// Runs the message loop: the exit code of a quit request already queued (or posted
// while it runs), or kStillRunning when none came within the time.
int LoopExitCode(int waitMs = 2000) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
    guard.start(waitMs);
    return QApplication::exec();
}

QString Describe(const QWidget* w) {
    if (w == nullptr)
        return QStringLiteral("(none)");
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return QStringLiteral("item '%1'").arg(b->text());
    return QString::fromLatin1(w->metaObject()->className());
}

std::string Focused() {
    return Describe(QApplication::focusWidget()).toStdString();
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

void Type(const char* text) {
    QTest::keyClicks(QApplication::focusWidget(), QString(text));
}

// Name disc, start 1, and 3 typed into ie_end but not committed by leaving it.
void TypeDiscFromOneToUncommittedThree() {
    Type("disc");
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Type("1");
    Press(Qt::Key_Tab);
    Type("3");
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        platform::SetApplicationTitle(app::ApplicationTitleText);
        platform::SetArguments({QDir::toNativeSeparators(dir_.path()).toStdString()});
        form_ = std::make_unique<app::TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    void TearDown() override {
        form_.reset();
        // A quit request still queued would end the next test's message loop.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QApplication::exec();
    }

    app::TForm1& Form() { return *form_; }

    QStringList Created() const {
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDir::Name);
    }

    QTemporaryDir dir_;
    std::unique_ptr<app::TForm1> form_;
};

// ---- layout -------------------------------------------------------------------------

struct Placed {
    const char* name;
    const char* parent;
    QRect geometry; // for a label only its left and top: it takes its caption's size
    QString caption;
};

TEST_F(MainWindowTest, ControlsSitAsStoredWithTheirCaptionsAndFonts) {
    const QString credit = QString::fromLatin1(app::CreditText.data(), app::CreditText.size());
    const QString contact =
        QString::fromLatin1(app::ContactAddress.data(), app::ContactAddress.size());
    const std::vector<Placed> table = {
        {"Label6", "Form1", {30, 245, 0, 0}, credit},
        {"Label7", "Form1", {50, 260, 0, 0}, contact},
        {"GroupBox1", "Form1", {5, 0, 207, 201}, ""},
        {"Label1", "GroupBox1", {15, 15, 0, 0}, "Name"},
        {"Label2", "GroupBox1", {140, 35, 0, 0}, "."},
        {"Label3", "GroupBox1", {20, 65, 0, 0}, "Start:"},
        {"Label4", "GroupBox1", {75, 65, 0, 0}, "End:"},
        {"Label8", "GroupBox1", {150, 15, 0, 0}, "Ext."},
        {"Label9", "GroupBox1", {155, 65, 0, 0}, "Size:"},
        {"edt_name", "GroupBox1", {15, 35, 119, 24}, ""},
        {"edt_ext", "GroupBox1", {150, 35, 39, 24}, ""},
        {"ie_start", "GroupBox1", {15, 90, 44, 24}, "0"},
        {"ie_end", "GroupBox1", {70, 90, 44, 24}, "0"},
        {"ie_dpl", "GroupBox1", {150, 90, 39, 24}, "1"},
        {"RadioGroup1", "GroupBox1", {15, 125, 121, 64}, "Add numbers to"},
        {"btn_ok", "Form1", {30, 210, 75, 25}, "Make IT!"},
        {"btn_cancel", "Form1", {110, 210, 75, 25}, "Cancel"},
    };

    QStringList createdOrder;
    for (const QObject* child : Form().findChildren<QWidget*>()) {
        const QString name = child->objectName();
        if (std::any_of(table.begin(), table.end(),
                        [&](const Placed& p) { return name == p.name; }))
            createdOrder << name;
    }
    QStringList storedOrder;
    for (const Placed& p : table)
        storedOrder << p.name;
    EXPECT_EQ(createdOrder, storedOrder);

    for (const Placed& p : table) {
        SCOPED_TRACE(p.name);
        auto* w = Form().findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), p.parent);

        const QFontInfo used(w->font());
#ifdef _WIN32
        // Windows' own face; Wine has no TrueType one of that name, so only the request
        // is checked here.
        EXPECT_EQ(w->font().family(), "MS Sans Serif");
#else
        EXPECT_EQ(used.family(), "Liberation Sans");
#endif
        const bool dot = p.name == std::string("Label2");
        const bool link = p.name == std::string("Label7");
        EXPECT_EQ(used.pixelSize(), dot ? 20 : 13);
        EXPECT_EQ(w->font().bold(), dot);
        EXPECT_EQ(w->font().underline(), link);

        if (auto* label = qobject_cast<platform::TLabel*>(w)) {
            EXPECT_EQ(label->text(), p.caption);
            const QFontMetrics metrics(label->font());
            EXPECT_EQ(label->geometry(),
                      QRect(p.geometry.topLeft(),
                            QSize(metrics.horizontalAdvance(p.caption), metrics.height())));
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
            if (link) {
                EXPECT_EQ(label->FontColor(), QColor(Qt::black));
            }
            continue;
        }
        EXPECT_EQ(w->geometry(), p.geometry);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(edit->text(), p.caption);
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            EXPECT_EQ(box->title(), p.caption);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(button->text(), p.caption);
        }
    }
    EXPECT_EQ(Form().GroupBox1->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainWindowTest, IntegerEditsGetTheirStoredValuesThroughTheWriters) {
    struct Row {
        controls::TIntEdit* edit;
        int max, min, position, lineSize, pageSize;
    };
    for (const Row& r : {Row{Form().ie_start, 999, 0, 0, 1, 5}, Row{Form().ie_end, 999, 0, 0, 1, 5},
                         Row{Form().ie_dpl, 3, 1, 1, 1, 5}}) {
        SCOPED_TRACE(r.edit->objectName().toStdString());
        EXPECT_EQ(r.edit->Max(), r.max);
        EXPECT_EQ(r.edit->Min(), r.min);
        EXPECT_EQ(r.edit->Position(), r.position);
        EXPECT_EQ(r.edit->LineSize(), r.lineSize);
        EXPECT_EQ(r.edit->PageSize(), r.pageSize);
    }
}

TEST_F(MainWindowTest, RadioGroupHoldsNameThenExtensionInOneColumn) {
    platform::TRadioGroup* group = Form().RadioGroup1;
    EXPECT_EQ(group->Items(), QStringList({"Name", "Extension"}));
    EXPECT_EQ(group->ItemIndex(), 0);
    QRadioButton* name = group->Button(0);
    QRadioButton* extension = group->Button(1);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(name->isChecked());
    EXPECT_FALSE(extension->isChecked());
    EXPECT_EQ(name->x(), extension->x());
    EXPECT_GE(extension->y(), name->geometry().bottom());
    EXPECT_TRUE(group->rect().contains(extension->geometry()));
}

TEST_F(MainWindowTest, WindowIsFixedAtItsPlaceWithTheApplicationTitleAndBaseDir) {
    EXPECT_EQ(Form().windowTitle(), "Tallyfold v.1.0");
    EXPECT_EQ(Form().size(), QSize(215, 285));
    EXPECT_EQ(Form().minimumSize(), QSize(215, 285));
    EXPECT_EQ(Form().maximumSize(), QSize(215, 285));
    EXPECT_EQ(Form().pos(), QPoint(317, 134));
    const Qt::WindowFlags flags = Form().windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

    EXPECT_EQ(Form().BaseDir,
              QDir::toNativeSeparators(dir_.path()).toStdString() + QDir::separator().toLatin1());

    // Without arguments the directories go to the current directory.
    platform::SetArguments({});
    app::TForm1 bare;
    EXPECT_EQ(bare.BaseDir, "");
    EXPECT_EQ(bare.windowTitle(), "Tallyfold v.1.0");
}

TEST_F(MainWindowTest, IconHasBothImagesInSixteenColours) {
    const QIcon icon = app::MainIcon();
    for (int side : {32, 16}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side)));
        const QImage image = icon.pixmap(side, side).toImage();
        ASSERT_EQ(image.size(), QSize(side, side));
        QSet<QRgb> colours;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                colours.insert(image.pixel(x, y));
        EXPECT_LE(colours.size(), 16);
    }
}

// ---- focus and keys -------------------------------------------------------------------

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
    EXPECT_EQ(LoopExitCode(c.ends ? 2000 : 200), c.ends ? 0 : kStillRunning);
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

// ---- the action ---------------------------------------------------------------------

// The typical run's keys, up to the last input: digits raised with Up.
void FillDisc1To3With2Digits() {
    Type("disc");
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Type("1");
    Press(Qt::Key_Tab);
    Type("3");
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

// ---- the contact label ----------------------------------------------------------------

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

TEST_F(MainWindowTest, ContactLabelOpensExactlyTheMailLink) {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("mailto", &recorder, "Open");
    QTest::mouseClick(Form().Label7, Qt::RightButton);
    QTest::mouseClick(Form().Label7, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("mailto");

    ASSERT_EQ(recorder.urls.size(), 1);
    const QUrl& url = recorder.urls.front();
    EXPECT_EQ(url, QUrl("MAILTO:tallyfold@example.org"));
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path().toStdString(), app::ContactAddress);
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());
    EXPECT_EQ(Form().Label7->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(LoopExitCode(200), kStillRunning);
    EXPECT_TRUE(Form().isVisible());
}

} // namespace

#include "MainWindowTest.moc"

// The window's keys under the desktops' platform themes. Run once per theme on a real X
// server (tests/app/CMakeLists.txt); TALLYFOLD_THEME names the one that must be in
// effect, so a theme that failed to load fails the run instead of passing it unseen.

#include "app/Settings.h"
#include "app/main.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/RadioGroup.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/PrintTo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using testsupport::PrintTo;

QString ExpectedTheme() {
    return qEnvironmentVariable("TALLYFOLD_THEME");
}

// Whether a plain group box keeps Return from the window, as the GNOME themes make it do.
bool GroupBoxTakesReturn() {
    struct Counter : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress)
                ++keys;
            return false;
        }
    };
    class Window : public QWidget {
    public:
        int reached = 0;

    protected:
        void keyPressEvent(QKeyEvent* e) override {
            if (e->key() == Qt::Key_Return)
                ++reached;
            QWidget::keyPressEvent(e);
        }
    } window;
    auto* box = new QGroupBox(&window);
    auto* edit = new QLineEdit(box);
    (new QVBoxLayout(box))->addWidget(edit);
    window.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    return window.reached == 0;
}

// A theme that is not installed skips the whole run, saying what to install, so that the
// keys are never checked under another theme in its place. The others are Qt's own.
class InstalledTheme : public testing::Environment {
public:
    void SetUp() override {
        if (ExpectedTheme() != QLatin1String("gtk3"))
            return;
        for (const QString& dir : QCoreApplication::libraryPaths())
            if (QFile::exists(dir + QStringLiteral("/platformthemes/libqgtk3.so")))
                return;
        std::printf(
            "skipped, the gtk3 platform theme is missing (install qt6-gtk-platformtheme)\n");
        std::fflush(stdout);
        std::_Exit(77);
    }
};
testing::Environment* const kInstalledTheme = testing::AddGlobalTestEnvironment(new InstalledTheme);

bool LibraryLoaded(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

TEST(DesktopTheme, IsTheOneAskedFor) {
    const QString theme = ExpectedTheme();
    ASSERT_FALSE(theme.isEmpty()) << "TALLYFOLD_THEME names no theme";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (theme == QLatin1String("gtk3")) {
        EXPECT_TRUE(LibraryLoaded("libqgtk3.so")) << "the gtk3 platform theme is not loaded";
        EXPECT_TRUE(GroupBoxTakesReturn()) << "the gtk3 theme does not take Return here";
    } else if (theme == QLatin1String("gnome")) {
        EXPECT_FALSE(LibraryLoaded("libqgtk3.so"));
        EXPECT_TRUE(GroupBoxTakesReturn()) << "the gnome theme does not take Return here";
    } else if (theme == QLatin1String("kde")) {
        EXPECT_EQ(QIcon::themeName(), QStringLiteral("breeze")) << "KDE's theme is not in effect";
    } else if (theme == QLatin1String("none")) {
        EXPECT_FALSE(LibraryLoaded("libqgtk3.so"));
        EXPECT_FALSE(GroupBoxTakesReturn());
        EXPECT_NE(QIcon::themeName(), QStringLiteral("breeze"));
    } else {
        FAIL() << "unknown theme " << theme.toStdString();
    }
}

class DesktopKeysTest : public apptest::MainWindowTest {
protected:
    // Focuses the control and presses the key on it, as the keyboard would.
    void PressOn(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, key, modifiers);
    }
};

TEST_F(DesktopKeysTest, EnterFromEveryInputPressesMakeIt) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key enters[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    const std::pair<const char*, QWidget*> inputs[] = {
        {"edt_name", Form().edt_name}, {"edt_ext", Form().edt_ext},
        {"ie_start", Form().ie_start}, {"ie_end", Form().ie_end},
        {"ie_dpl", Form().ie_dpl},     {"item Name", Form().RadioGroup1->Button(0)},
    };
    QSignalSpy ok(Form().btn_ok, &QPushButton::clicked);
    QSignalSpy cancel(Form().btn_cancel, &QPushButton::clicked);
    for (const auto& [name, control] : inputs) {
        for (const Key& k : enters) {
            SCOPED_TRACE(std::string(name) +
                         (k.key == Qt::Key_Enter ? ", keypad Enter" : ", Return"));
            const int before = ok.count();
            PressOn(control, k.key, k.modifiers);
            EXPECT_EQ(ok.count(), before + 1);
        }
    }
    EXPECT_EQ(cancel.count(), 0);
    // Enter is no press of the radio item.
    EXPECT_EQ(Form().RadioGroup1->ItemIndex(), 0);
}

TEST_F(DesktopKeysTest, EnterAndSpacePressTheFocusedButton) {
    QSignalSpy ok(Form().btn_ok, &QPushButton::clicked);
    QSignalSpy cancel(Form().btn_cancel, &QPushButton::clicked);
    PressOn(Form().btn_cancel, Qt::Key_Return);
    EXPECT_EQ(cancel.count(), 1);
    PressOn(Form().btn_cancel, Qt::Key_Space);
    EXPECT_EQ(cancel.count(), 2);
    PressOn(Form().btn_ok, Qt::Key_Space);
    EXPECT_EQ(ok.count(), 1);
    PressOn(Form().btn_ok, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(ok.count(), 2);
    EXPECT_EQ(cancel.count(), 2);
}

TEST_F(DesktopKeysTest, SpaceArrowsAndEscKeepTheirWorkInTheGroup) {
    QSignalSpy ok(Form().btn_ok, &QPushButton::clicked);
    QSignalSpy cancel(Form().btn_cancel, &QPushButton::clicked);
    QRadioButton* name = Form().RadioGroup1->Button(0);
    QRadioButton* extension = Form().RadioGroup1->Button(1);

    PressOn(name, Qt::Key_Down);
    EXPECT_EQ(Form().RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), extension);
    PressOn(extension, Qt::Key_Up);
    EXPECT_EQ(Form().RadioGroup1->ItemIndex(), 0);

    // Space picks the focused item.
    PressOn(extension, Qt::Key_Space);
    EXPECT_EQ(Form().RadioGroup1->ItemIndex(), 1);

    PressOn(extension, Qt::Key_Escape);
    EXPECT_EQ(cancel.count(), 1);
    PressOn(Form().ie_start, Qt::Key_Escape);
    EXPECT_EQ(cancel.count(), 2);
    EXPECT_EQ(ok.count(), 0);
}

} // namespace

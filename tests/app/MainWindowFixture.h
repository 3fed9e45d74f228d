#pragma once
// The main window in-process, driven by real key and mouse events: the fixture that shows
// it on a fresh temporary directory as its base, and the helpers every part of it uses.

#include "app/Settings.h"
#include "app/main.h"
#include "platform/widgets/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace apptest {

inline constexpr int kStillRunning = -1000;
// How long what is under way may take to end: a bound for a hang, never a speed.
inline constexpr int kLivenessMs = 60000;

// Runs the message loop: the exit code of a quit request already queued (or posted
// while it runs), or kStillRunning when none came within the time.
inline int LoopExitCode(int waitMs = kLivenessMs) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
    guard.start(waitMs);
    return QApplication::exec();
}

inline QString Describe(const QWidget* w) {
    if (w == nullptr)
        return QStringLiteral("(none)");
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return QStringLiteral("item '%1'").arg(b->text());
    return QString::fromLatin1(w->metaObject()->className());
}

inline std::string Focused() {
    return Describe(QApplication::focusWidget()).toStdString();
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

inline void Type(const char* text) {
    QTest::keyClicks(QApplication::focusWidget(), QString(text));
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        platform::SetApplicationTitle(app::ApplicationTitleText);
        platform::SetArguments({QDir::toNativeSeparators(dir_.path()).toStdString()});
        form_ = std::make_unique<app::TForm1>();
        form_->show();
        // Without a window manager the window takes the keyboard itself.
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), kLivenessMs));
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

} // namespace apptest

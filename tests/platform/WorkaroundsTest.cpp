// The start-up work that a test can see: the form's font lent to the application while its
// layout is applied, and the group-box frame read without an image plugin; and the Qt
// releases each workaround runs on.
#include "platform/widgets/Workarounds.h"
#include "platform/widgets/Form.h"

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmapCache>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class ProbeForm : public platform::TForm {
public:
    using TForm::Loaded;
};

// What a stored layout sets first: the form's face and its character height.
void SetStoredFont(ProbeForm& form) {
    form.setFont(QFont(QStringLiteral("Liberation Sans")));
    ASSERT_TRUE(form.setProperty("FontHeight", -13));
}

TEST(FormFont, TheApplicationHasTheFormsFontOnlyWhileTheLayoutIsApplied) {
    const QFont desktop = QApplication::font();
    const platform::FormFontLending lending;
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
    const platform::FormFontLending lending;
    {
        ProbeForm form;
        SetStoredFont(form);
        ASSERT_NE(QApplication::font(), desktop);
    }
    EXPECT_EQ(QApplication::font(), desktop);
}

// Whether an image format plugin is mapped into this process (Linux tells; elsewhere only
// the look is compared).
bool ImagePluginLoaded() {
#ifdef __linux__
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/imageformats/") != std::string::npos)
            return true;
    }
#endif
    return false;
}

class GroupBoxForm : public platform::TForm {
public:
    GroupBoxForm() {
        resize(200, 120);
        auto* box = new QGroupBox(QStringLiteral("Placement"), this);
        box->setGeometry(8, 8, 180, 100);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(new QRadioButton(QStringLiteral("Name"), box));
        Loaded();
    }
};

// Each test runs in its own process under ctest, so no other test has loaded a plugin.
TEST(GroupBoxFrame, PaintsWithoutLoadingAnImagePluginAndLooksAsTheStyleDrawsIt) {
    if (!platform::StyleInternalsAsRead())
        GTEST_SKIP() << "the preload leans on the internals of Qt 6.4.2, this is Qt " << qVersion()
                     << ", so it is off";
    ASSERT_FALSE(ImagePluginLoaded()) << "loaded before the test; run it alone";
    GroupBoxForm form;
    platform::PreloadGroupBoxFrame();
    const QImage preloaded = form.grab().toImage();
    EXPECT_FALSE(ImagePluginLoaded());

    // The style reads the frame's image itself once the cache is empty.
    QPixmapCache::clear();
    const QImage byTheStyle = form.grab().toImage();
    EXPECT_EQ(preloaded, byTheStyle);
}

// Each guard by its own reason: the preload on the one release its internals were read on,
// the frame wait on every release before the mend, the early end on the releases read.
// Release numbers compare as numbers.
TEST(Guards, EachWorkaroundRunsOnTheReleasesItsReasonNames) {
    struct Case {
        const char* qt;
        bool styleInternals;
        bool frameCallbackRace;
        bool teardownMayHang;
    };
    const Case cases[] = {
        {"6.2.4", false, true, false},   {"6.4.1", false, true, false},
        {"6.4.2", true, true, true},     {"6.4.20", false, true, true},
        {"6.4.3", false, true, true},    {"6.5.0", false, false, true},
        {"6.8.2", false, false, true},   {"6.8.3", false, false, false},
        {"6.10.1", false, false, false}, {"7.0.0", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::StyleInternalsAsRead(c.qt), c.styleInternals) << c.qt;
        EXPECT_EQ(platform::WaylandFrameCallbackRace(c.qt), c.frameCallbackRace) << c.qt;
        EXPECT_EQ(platform::WaylandTeardownMayHang(c.qt), c.teardownMayHang) << c.qt;
    }
}

} // namespace

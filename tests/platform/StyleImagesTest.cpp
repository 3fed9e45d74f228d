#include "platform/widgets/Form.h"

#include <QGroupBox>
#include <QImage>
#include <QPixmapCache>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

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
    ASSERT_FALSE(ImagePluginLoaded()) << "loaded before the test; run it alone";
    GroupBoxForm form;
    const QImage preloaded = form.grab().toImage();
    EXPECT_FALSE(ImagePluginLoaded());

    // The style reads the frame's image itself once the cache is empty.
    QPixmapCache::clear();
    const QImage byTheStyle = form.grab().toImage();
    EXPECT_EQ(preloaded, byTheStyle);
}

} // namespace

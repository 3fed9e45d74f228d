// gtest main for the tests that need widgets: one QApplication for the whole run, on the
// offscreen platform unless told otherwise. On Windows it is the windows platform: offscreen
// has no window activation there.
#include "platform/widgets/Application.h"

#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv) {
#ifndef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as test discovery does at build time) needs no display.
    std::unique_ptr<QApplication> app;
    if (!GTEST_FLAG_GET(list_tests))
        app = std::make_unique<QApplication>(argc, argv);
    platform::SetApplicationTitle("Tallyfold v.1.0");
    return RUN_ALL_TESTS();
}

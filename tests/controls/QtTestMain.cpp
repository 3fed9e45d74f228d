// gtest main for tests that need widgets: one QApplication for the whole run.
#include "platform/Application.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as test discovery does at build time) needs no display.
    std::unique_ptr<QApplication> app;
    if (!GTEST_FLAG_GET(list_tests))
        app = std::make_unique<QApplication>(argc, argv);
    platform::SetApplicationTitle("Tallyfold v.1.0");
    return RUN_ALL_TESTS();
}

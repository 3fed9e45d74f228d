#pragma once
// Reading the desktop's font configuration and listing its fonts take about half of a
// window's start on Linux, and Qt does both only when the first text is laid out. Here they
// run on a thread of their own: the configuration while Qt connects to the display, the
// list while the window is being made.

#include <thread>

namespace platform {

class FontWarmup {
public:
    // Starts reading the configuration; does nothing where fonts do not come from
    // fontconfig.
    FontWarmup();
    ~FontWarmup();
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

    // Call once the QApplication exists, before any text is laid out: waits for the
    // configuration (Qt would otherwise read it a second time alongside), then has Qt list
    // the fonts on the thread. Qt's font database holds the first text until it is done.
    void ToolkitStarted();
    // Waits for the thread; as it lists the fonts through Qt, call it before the
    // QApplication goes.
    void Finish();

private:
    std::thread thread_;
};

} // namespace platform

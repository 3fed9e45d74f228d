#pragma once
// Reading the desktop's font configuration is the largest part of a window's start on
// Linux, and the toolkit does it only when the first text is laid out. Started before the
// toolkit, it runs on a thread of its own while the toolkit connects to the display.

#include <thread>

namespace platform {

class FontConfigWarmup {
public:
    // Starts reading it; does nothing where fonts do not come from fontconfig.
    FontConfigWarmup();
    ~FontConfigWarmup() { Wait(); }
    FontConfigWarmup(const FontConfigWarmup&) = delete;
    FontConfigWarmup& operator=(const FontConfigWarmup&) = delete;

    // Returns once the configuration is read. Call it before the first text is laid out:
    // the toolkit would otherwise read it a second time alongside.
    void Wait();

private:
    std::thread thread_;
};

} // namespace platform

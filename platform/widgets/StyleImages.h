#pragma once

namespace platform {

// Puts the image the Fusion style draws every group box frame with into the pixmap cache,
// read by the built-in PNG reader, and starts the threads that stretch it. Left to the
// style, the first frame makes Qt load every image format plugin to ask each whether it
// reads PNG (about 2.7 ms and 0.7 MB at start). The frame looks the same either way; where
// the style or the cache key differ, the style reads the image itself as before. Call it
// before the first group box is painted; called again, it finds the image in the cache.
void PreloadGroupBoxFrame();

} // namespace platform

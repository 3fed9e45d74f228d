#pragma once
// A stored font height is the character height in pixels, negated (-13 is 13 pixels).

#include <QFont>
#include <QWidget>

namespace platform {

inline int StoredFontHeight(const QWidget& widget) {
    const int pixels = widget.font().pixelSize();
    return pixels > 0 ? -pixels : 0;
}

inline void ApplyStoredFontHeight(QWidget& widget, int value) {
    if (value == 0)
        return;
    QFont f = widget.font();
    f.setPixelSize(value < 0 ? -value : value);
    widget.setFont(f);
}

} // namespace platform

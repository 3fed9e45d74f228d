#include "platform/widgets/Label.h"

#include "platform/widgets/Accessible.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Text.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// WCAG 2's relative luminance and contrast ratio.
double Luminance(const QColor& color) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

constexpr double kReadableContrast = 4.5;

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TLabel::TLabel(QWidget* owner) : QLabel(owner) {
    InstallAccessibility();
    // Captions are shown as they are, never read as markup.
    setTextFormat(Qt::PlainText);
    AdjustBounds();
}

std::string TLabel::Caption() const {
    return ToAnsi(text());
}

void TLabel::SetCaption(std::string_view caption) {
    setText(FromAnsi(caption));
    AdjustBounds();
}

int TLabel::FontHeight() const {
    return StoredFontHeight(*this);
}

void TLabel::SetFontHeight(int value) {
    ApplyStoredFontHeight(*this, value); // resizes the label
}

QColor TLabel::FontColor() const {
    return fontColor_ ? *fontColor_ : palette().color(QPalette::WindowText);
}

void TLabel::SetFontColor(const QColor& color) {
    fontColor_ = color;
    ShowFontColor();
}

void TLabel::ShowFontColor() {
    if (!fontColor_)
        return;
    // The colours around the label, not its own; those of an active window, whatever the
    // window's state right now.
    const QPalette around =
        parentWidget() != nullptr ? parentWidget()->palette() : QApplication::palette(this);
    const auto colour = [&around](QPalette::ColorRole role) {
        return around.color(QPalette::Active, role);
    };
    const QColor background = colour(QPalette::Window);
    QColor shown = *fontColor_;
    if (ContrastRatio(shown, background) < kReadableContrast)
        shown = ContrastRatio(colour(QPalette::Link), background) >= kReadableContrast
                    ? colour(QPalette::Link)
                    : colour(QPalette::WindowText);
    if (palette().color(QPalette::Active, QPalette::WindowText) == shown)
        return; // also ends the palette change this one sends
    QPalette p = palette();
    p.setColor(QPalette::WindowText, shown);
    setPalette(p);
}

void TLabel::AdjustBounds() {
    if (ApplyingLayout(*this))
        return;
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text()), metrics.height());
}

bool TLabel::Clickable() const {
    return isSignalConnected(QMetaMethod::fromSignal(&TLabel::Click));
}

void TLabel::Press() {
    emit Click();
}

bool TLabel::event(QEvent* e) {
    // Sized once the layout is applied, with the fonts and captions as stored.
    if (e->type() == LayoutAppliedEvent()) {
        AdjustBounds();
        return true;
    }
    return QLabel::event(e);
}

void TLabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        AdjustBounds();
    else if (e->type() == QEvent::PaletteChange)
        ShowFontColor();
}

void TLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(e);
}

void TLabel::mouseReleaseEvent(QMouseEvent* e) {
    const bool click =
        e->button() == Qt::LeftButton && pressed_ && rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton)
        pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    if (click)
        emit Click();
}

} // namespace platform

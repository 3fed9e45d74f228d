#include "platform/widgets/Label.h"

#include "platform/widgets/Accessible.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPalette>

namespace platform {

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
    return palette().color(QPalette::WindowText);
}

void TLabel::SetFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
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

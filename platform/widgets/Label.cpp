#include "platform/widgets/Label.h"

#include "platform/widgets/Font.h"
#include "platform/widgets/Form.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPalette>

namespace platform {

TLabel::TLabel(QWidget* owner) : QLabel(owner) {
    // Captions are shown as they are, never read as markup.
    setTextFormat(Qt::PlainText);
    AdjustBounds();
}

std::string TLabel::Caption() const {
    return text().toLocal8Bit().toStdString();
}

void TLabel::SetCaption(std::string_view caption) {
    setText(QString::fromLocal8Bit(caption.data(), static_cast<qsizetype>(caption.size())));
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
    if (auto* form = qobject_cast<const TForm*>(window()); form != nullptr && form->Loading())
        return;
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text()), metrics.height());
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

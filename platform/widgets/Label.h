#pragma once
// The label: a caption that sizes itself to its text, keeping its left edge, and raises
// Click on a left-button click.

#include <QColor>
#include <QLabel>

#include <optional>
#include <string>
#include <string_view>

class QEvent;
class QMouseEvent;

namespace platform {

class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)

public:
    explicit TLabel(QWidget* owner = nullptr);

    std::string Caption() const;
    void SetCaption(std::string_view caption);

    // The character height in pixels, stored negated (-13 is 13 pixels).
    int FontHeight() const;
    void SetFontHeight(int value);

    // The stored colour of the caption. It is drawn in it while that can be read on the
    // window's background (a contrast of 4.5 : 1), otherwise in the palette's link colour
    // or, failing that, its text colour: a dark desktop palette would hide black text.
    QColor FontColor() const;
    void SetFontColor(const QColor& color);

    // Sizes the label to its caption, keeping its left edge. Skipped while the window it
    // is on is still applying its stored layout; done again once that is applied.
    void AdjustBounds();

    // Whether anything handles Click, which makes the label a link to assistive
    // technology; Press raises Click as a click would.
    bool Clickable() const;
    void Press();

signals:
    void Click();

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void ShowFontColor();

    bool pressed_ = false;
    std::optional<QColor> fontColor_;
};

// The contrast ratio of two colours as WCAG 2 defines it, from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

} // namespace platform

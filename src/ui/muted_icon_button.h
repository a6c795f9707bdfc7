#pragma once

#include <QAbstractButton>

#include "ui/glyph.h"

namespace lockstep {

// A small grey icon button without border or background: the glyph in
// RGB (152, 152, 157), fitted inside an 8-point margin. At least 20 x 20 and at
// most 30 x 30 points; 40 % opacity while pressed; the pointer stays the arrow.
// A click emits clicked(); it is never shown disabled.
class MutedIconButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MutedIconButton)

public:
    explicit MutedIconButton(Glyph glyph, QWidget* parent = nullptr);
    ~MutedIconButton() override;

    void setGlyph(Glyph glyph);
    Glyph glyph() const { return _glyph; }

    static constexpr QRgb color = qRgb(152, 152, 157);
    static constexpr qreal pressedOpacity = 0.4;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph _glyph;
};

}  // namespace lockstep

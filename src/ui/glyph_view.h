#pragma once

#include <QWidget>

#include "ui/glyph.h"

namespace lockstep {

// Shows one glyph at a fixed square size in the palette's dimmed colour,
// taken at paint time (light and dark follow).
class GlyphView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlyphView)

public:
    explicit GlyphView(Glyph glyph, int side = 16, QWidget* parent = nullptr);
    ~GlyphView() override;

    Glyph glyph() const { return _glyph; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph _glyph;
};

}  // namespace lockstep

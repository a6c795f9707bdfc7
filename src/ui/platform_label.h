#pragma once

#include <QString>

#include "platform.h"
#include "ui/glyph.h"

class QFont;
class QPainter;
class QPalette;
class QRect;

namespace lockstep {

// The mark of a platform: our own small drawing for each.
Glyph platformMark(SupportedPlatform platform);
// The platform's name as people write it: "Android", "iOS", "macOS", "Web",
// "Windows", "Linux".
QString platformTitle(SupportedPlatform platform);

// A platform mark followed by the name of a platform-specific key
// ("android:label", "CFBundleVersion"). A value: inputs draw it inside their
// frame, at their leading edge, with the mark 16 points high, an 8-point gap and
// the caption in the 10-point caption style, all in the dimmed colour of the
// palette in force when it is drawn.
class PlatformLabel {
public:
    PlatformLabel(Glyph mark, QString caption);

    // The platform's mark, with `caption`.
    static PlatformLabel forPlatform(SupportedPlatform platform, QString caption);

    Glyph mark() const { return _mark; }
    const QString& caption() const { return _caption; }

    // Width of the drawn row when `font` is the font of the input it sits in.
    int width(const QFont& font) const;

    // Draws the row into `area`, vertically centred, starting at the leading edge
    // of `direction`.
    void paint(QPainter& painter, const QRect& area, const QPalette& palette, Qt::LayoutDirection direction) const;

    bool operator==(const PlatformLabel&) const = default;

    static constexpr int markSize = 16;
    static constexpr int gap = 8;

private:
    Glyph _mark;
    QString _caption;
};

}  // namespace lockstep

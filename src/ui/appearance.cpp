/*
 * Derives readable colours from a palette and keeps dimmed labels dimmed when palettes change.
 * contrastRatio compares the sRGB relative luminance of two colours. withContrast mixes a colour
 * towards white or black in 5% steps until it meets a ratio against every given background. The
 * dimmed, problem, outline and message colours are all passed through it against the window and
 * base colours. useDimmedText installs an event filter that reapplies the dimmed colour after each
 * palette change.
 */
#include "ui/appearance.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace lockstep {

namespace {

// Each channel is linearised from sRGB and then weighted, so white gives 1 and black gives 0.
double luminance(const QColor& colour)
{
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The mix is linear per channel in encoded RGB: amount 0 gives from, 1 gives to, and the result is
// always opaque.
QColor mixed(const QColor& from, const QColor& to, double amount)
{
    const auto mix = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

// A colour with transparency, as it shows on `background`.
QColor solidOn(const QColor& colour, const QColor& background)
{
    // rgb() drops the alpha, which then serves as the mix amount: black at 50% alpha on white
    // gives a mid grey.
    return mixed(background, QColor(colour.rgb()), colour.alphaF());
}

QColor window(const QPalette& palette)
{
    return palette.color(QPalette::Window);
}

QColor base(const QPalette& palette)
{
    // Base may be translucent, so it is first resolved against the window colour.
    return solidOn(palette.color(QPalette::Base), window(palette));
}

// Filters a widget's palette changes to give it the dimmed text again.
class DimmedText final : public QObject {
public:
    // The filter is a child of the widget, so it is deleted along with it.
    explicit DimmedText(QWidget* widget) : QObject(widget), _widget(widget) { update(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _widget &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
            update();
        // Returning false lets the event still reach the widget.
        return false;
    }

private:
    void update()
    {
        // From the palette the widget inherits: its own text is the dimmed one already.
        const QPalette inherited =
            _widget->parentWidget() ? _widget->parentWidget()->palette() : QApplication::palette(_widget);
        const QColor dimmed = dimmedColor(inherited);
        QPalette palette = _widget->palette();
        // setPalette sends another PaletteChange to the widget. This early return ends that round
        // once the colours already match, so the filter cannot loop.
        if (palette.color(_widget->foregroundRole()) == dimmed && palette.color(QPalette::PlaceholderText) == dimmed)
            return;
        palette.setColor(_widget->foregroundRole(), dimmed);
        palette.setColor(QPalette::PlaceholderText, dimmed);
        _widget->setPalette(palette);
    }

    QWidget* _widget;
};

}  // namespace

// The ratio runs from 1 for equal luminance to 21 for white against black: (1 + 0.05) / (0 +
// 0.05).
double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor withContrast(const QColor& colour, std::initializer_list<QColor> backgrounds, double ratio)
{
    // backgrounds must not be empty; the first one resolves any alpha and picks the direction to
    // mix.
    const QColor first = *backgrounds.begin();
    const QColor solid = solidOn(colour, first);
    const auto enough = [&](const QColor& candidate) {
        return std::all_of(backgrounds.begin(), backgrounds.end(),
                           [&](const QColor& background) { return contrastRatio(candidate, background) >= ratio; });
    };
    if (enough(solid))
        return solid;
    // Away from the background: towards white on a dark one, black on a light one.
    const QColor target = luminance(first) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // The steps mix in 5%, 10% and so on up to 100%. Step 20 equals the target, so the final
    // return only repeats that last candidate.
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = mixed(solid, target, step / 20.0);
        if (enough(candidate))
            return candidate;
    }
    return target;
}

bool isDarkAppearance(const QPalette& palette)
{
    // The appearance is dark when the window is darker than its text.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor dimmedColor(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    // The dimmed colour starts 55% of the way from the window colour to the text colour. It is
    // then pushed until it clears textContrast plus 0.1 against both the window and the base.
    return withContrast(mixed(window(palette), text, 0.55), {window(palette), base(palette)}, textContrast + 0.1);
}

QColor problemColor(const QPalette& palette)
{
    const QColor red = isDarkAppearance(palette) ? QColor(255, 105, 97) : QColor(215, 0, 21);
    return withContrast(red, {window(palette), base(palette)}, textContrast + 0.1);
}

QColor outlineColor(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    return withContrast(mixed(window(palette), text, 0.3), {window(palette), base(palette)}, lineContrast + 0.1);
}

MessageColours messageColours(const QPalette& palette, MessageKind kind)
{
    QColor accent;
    switch (kind) {
    case MessageKind::info: accent = palette.color(QPalette::Highlight); break;
    case MessageKind::warning: accent = QColor(230, 170, 0); break;
    case MessageKind::error: accent = isDarkAppearance(palette) ? QColor(255, 105, 97) : QColor(215, 0, 21); break;
    }
    // The message background is tinted with 22% of the accent in a dark appearance and 14% in a
    // light one.
    const QColor background = mixed(window(palette), accent, isDarkAppearance(palette) ? 0.22 : 0.14);
    return {
        .background = background,
        .border = withContrast(accent, {background, window(palette)}, lineContrast + 0.1),
        .text = withContrast(palette.color(QPalette::WindowText), {background}, textContrast + 0.1),
    };
}

void useDimmedText(QWidget* widget)
{
    widget->installEventFilter(new DimmedText(widget));
}

void useNoteStyle(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    useDimmedText(label);
    QFont small = label->font();
    // Note text is 90% of the label's current font size.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label->setFont(small);
}

QFont textFont(const QFont& base)
{
    QFont font = base;
    // The size is fixed at 11 points, whatever the base font's size.
    font.setPointSizeF(11);
    return font;
}

QFont captionFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(10);
    return font;
}

}  // namespace lockstep

#pragma once

// What the tests of the field controls share: the palettes they run in, and
// finding, reading and feeding the widgets under test.

#include "ui/icon_frame.h"
#include "ui/linked_text_field.h"

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QTest>
#include <QWidget>

namespace lockstep::testing {

inline QPalette lightPalette()
{
    QPalette palette(QColor(236, 236, 236));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

inline QPalette darkPalette()
{
    QPalette palette(QColor(50, 50, 52));
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

template <typename Widget>
inline Widget* child(const QWidget& parent, const char* name)
{
    return parent.findChild<Widget*>(QString::fromLatin1(name));
}

inline int caretLeft(const QLineEdit* edit)
{
    return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
}

inline QLineEdit* input(const QWidget& parent, const char* name)
{
    return child<QLineEdit>(parent, name);
}

// The one pixel of `image` that is lightest (or darkest) in `area`.
inline int extremeLightness(const QImage& image, const QRect& area, bool lightest)
{
    int found = lightest ? 0 : 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int lightness = image.pixelColor(x, y).lightness();
            found = lightest ? qMax(found, lightness) : qMin(found, lightness);
        }
    return found;
}

// The colour of the top left pixel of the image a frame holds; invalid without one.
inline QColor cornerColour(const IconFrame* frame)
{
    return frame->image().isNull() ? QColor() : frame->image().pixelColor(0, 0);
}

inline void writeImage(const QString& file, int width, int height, const QColor& color, const char* format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(file, format));
}

inline LinkedTextField::Props linkedProps(const QString& android, const QString& ios)
{
    return {QStringLiteral("App Name"), PlatformDataDescriptor::android(android, QStringLiteral("android:label")),
            PlatformDataDescriptor::ios(ios, QStringLiteral("CFBundleDisplayName"))};
}

}  // namespace lockstep::testing

/*
 * A round 20 x 20 help button with a question mark that opens a window-modal message box showing
 * the text given to setHelp. setHelp stores the title and text and updates the tooltip and
 * accessible description, and until a non-empty text is set, clicking does nothing. Painting
 * chooses its fill by light or dark appearance and pressed state, and adds a highlight ring while
 * the button has focus.
 */
#include "ui/help_button.h"

#include <QMessageBox>
#include <QPainter>

#include "ui/appearance.h"
#include "ui/glyph.h"

namespace lockstep {

HelpButton::HelpButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(20, 20);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Help"));
    setToolTip(QStringLiteral("What this field changes, and where"));
    connect(this, &QAbstractButton::clicked, this, &HelpButton::explain);
}

void HelpButton::setHelp(const QString& title, const QString& text)
{
    _title = title;
    _text = text;
    setAccessibleDescription(text);
    setToolTip(title.isEmpty() ? QStringLiteral("What this field changes, and where")
                               : QStringLiteral("What %1 changes, and where").arg(title));
}

void HelpButton::explain()
{
    if (_text.isEmpty())
        return;
    // The title serves as both the window title and the main text, and the help text goes beneath
    // it as informative text.
    auto* box = new QMessageBox(QMessageBox::Information, _title, _title, QMessageBox::Close, this);
    box->setObjectName(QStringLiteral("helpBox"));
    // Together with the non-blocking open, this deletes each box once it is closed, so repeated
    // clicks leave no boxes behind.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(_text);
    box->open();
}

HelpButton::~HelpButton() = default;

QSize HelpButton::sizeHint() const
{
    return {20, 20};
}

void HelpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDarkAppearance(palette());
    QColor fill = dark ? QColor(255, 255, 255, 38) : QColor(255, 255, 255);
    if (isDown())
        fill = dark ? QColor(255, 255, 255, 70) : QColor(0, 0, 0, 30);
    painter.setPen(QPen(outlineColor(palette()), 1));
    painter.setBrush(fill);
    // Insetting by 1.5 keeps the 1-pixel outline inside the widget, and the glyph sits a further 3
    // units in, within the 17-unit circle.
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.drawEllipse(circle);
    paintGlyph(painter, Glyph::help, circle.adjusted(3, 3, -3, -3), palette().color(QPalette::ButtonText));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

}  // namespace lockstep

#include "ui/field_input.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "ui/appearance.h"

namespace lockstep {
namespace {

// Room between the frame and the label, and between the label and the text.
constexpr int labelInset = 2;
constexpr int labelTextGap = 8;

}  // namespace

FieldInput::FieldInput(QWidget* parent) : QLineEdit(parent)
{
    setFont(textFont(font()));
    setClearButtonEnabled(false);
    setPlaceholderText({});
    showReadOnly();
}

FieldInput::~FieldInput() = default;

void FieldInput::setValue(const QString& value)
{
    if (text() == value)
        return;
    const int caret = cursorPosition();
    setText(value);
    // The user is at work in this input: leave the caret where it was rather than
    // at the end, where setText puts it.
    setCursorPosition(hasFocus() ? qMin(caret, int(value.size())) : 0);
}

void FieldInput::setLabel(const std::optional<PlatformLabel>& label)
{
    if (_label == label)
        return;
    _label = label;
    updateTextMargins();
    update();
}

void FieldInput::setMarked(bool marked)
{
    if (_marked == marked)
        return;
    _marked = marked;
    update();
}

void FieldInput::updateTextMargins()
{
    const int lead = _label ? labelInset + _label->width(font()) + labelTextGap : 0;
    if (layoutDirection() == Qt::RightToLeft)
        setTextMargins(0, 0, lead, 0);
    else
        setTextMargins(lead, 0, 0, 0);
}

namespace {

bool isLeftToTheForm(const QKeyEvent* key)
{
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
           key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
           (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier);
}

}  // namespace

bool FieldInput::event(QEvent* event)
{
    // Not claimed here, so the window's shortcuts get them.
    if (event->type() == QEvent::ShortcutOverride && isLeftToTheForm(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return false;
    }
    const bool handled = QLineEdit::event(event);
    if (event->type() == QEvent::FocusOut && !hasFocus())
        setCursorPosition(0);
    return handled;
}

void FieldInput::keyPressEvent(QKeyEvent* event)
{
    if (isLeftToTheForm(event)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FieldInput::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        updateTextMargins();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ReadOnlyChange)
        showReadOnly();
}

void FieldInput::showReadOnly()
{
    // A read-only input has the window's colour behind its text, as a label
    // has; the placeholder is the dimmed text, readable on either.
    QPalette own = palette();
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : QPalette();
    const QColor background = isReadOnly() ? inherited.color(QPalette::Window) : inherited.color(QPalette::Base);
    QPalette forDimmed = inherited;
    forDimmed.setColor(QPalette::Base, background);
    const QColor placeholder = dimmedColor(forDimmed);
    if (own.color(QPalette::Base) == background && own.color(QPalette::PlaceholderText) == placeholder)
        return;
    own.setColor(QPalette::Base, background);
    own.setColor(QPalette::PlaceholderText, placeholder);
    setPalette(own);
}

void FieldInput::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    if (!_marked) {
        // The style's frame can vanish on a dark palette; this one keeps 3:1.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(outlineColor(palette()), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (_label) {
        QStyleOptionFrame option;
        initStyleOption(&option);
        // The contents rectangle without the text margins: the label sits in the margin.
        QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        contents.adjust(labelInset, 0, -labelInset, 0);
        painter.setFont(font());
        _label->paint(painter, contents, palette(), layoutDirection());
    }
    if (_marked) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(problemColor(palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
}

}  // namespace lockstep

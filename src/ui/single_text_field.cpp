/*
 * Stacks a text input above a problem line and a dimmed, selectable note, both hidden while empty.
 * The input's mark and accessible description come from the problem when there is one, otherwise
 * from the read-only reason; a read-only reason also locks the input and takes the note's place.
 * changed is forwarded from textEdited, so values set through setValue or setProps do not emit it.
 */
#include "ui/single_text_field.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/appearance.h"
#include "ui/field_input.h"

namespace lockstep {

SingleTextField::SingleTextField(QWidget* parent)
    : QWidget(parent)
    , _input(new FieldInput(this))
    , _problem(new QLabel(this))
    , _note(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(_input);
    layout->addWidget(_problem);
    layout->addWidget(_note);

    _input->setObjectName(QStringLiteral("input"));
    _problem->setObjectName(QStringLiteral("problem"));
    _problem->setFont(captionFont(font()));
    _problem->setWordWrap(true);
    _problem->setTextFormat(Qt::PlainText);
    _problem->hide();
    _note->setObjectName(QStringLiteral("note"));
    _note->setFont(captionFont(font()));
    _note->setWordWrap(true);
    _note->setTextFormat(Qt::PlainText);
    _note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    useDimmedText(_note);
    _note->hide();
    updateProblemColor();
    // Focus given to the field goes to the input, so Tab and setFocus reach the line edit.
    setFocusProxy(_input);

    connect(_input, &QLineEdit::textEdited, this, &SingleTextField::changed);
}

SingleTextField::~SingleTextField() = default;

void SingleTextField::setProps(const Props& props)
{
    setValue(props.value);
    setLabel(props.label);
    setProblem(props.problem);
}

void SingleTextField::setValue(const QString& value)
{
    _input->setValue(value);
}

void SingleTextField::setLabel(const std::optional<PlatformLabel>& label)
{
    _input->setLabel(label);
}

void SingleTextField::setProblem(const QString& reason)
{
    // The same text returns early, leaving the mark and the accessible description as they are.
    if (reason == _problem->text())
        return;
    _problem->setText(reason);
    _problem->setVisible(!reason.isEmpty());
    _input->setMarked(!reason.isEmpty());
    _input->setAccessibleDescription(!reason.isEmpty() ? reason : _readOnlyReason);
}

void SingleTextField::setReadOnlyReason(const QString& reason)
{
    if (reason == _readOnlyReason)
        return;
    _readOnlyReason = reason;
    _input->setReadOnly(!reason.isEmpty());
    _input->setToolTip(reason);
    _input->setAccessibleDescription(!_problem->text().isEmpty() ? _problem->text() : reason);
    // The reason is passed as the note, so once the reason is cleared the note is empty until
    // setNote is called again with its own text.
    setNote(reason);
}

void SingleTextField::setNote(const QString& note, const QString& toolTip)
{
    // A read-only reason is the note while there is one.
    const QString shown = _readOnlyReason.isEmpty() ? note : _readOnlyReason;
    if (_note->text() != shown)
        _note->setText(shown);
    // The tooltip belongs to the ordinary note and is dropped while a read-only reason is shown.
    _note->setToolTip(_readOnlyReason.isEmpty() ? toolTip : QString());
    _note->setVisible(!shown.isEmpty());
}

QString SingleTextField::note() const
{
    return _note->text();
}

QString SingleTextField::text() const
{
    return _input->text();
}

QString SingleTextField::problem() const
{
    return _problem->text();
}

void SingleTextField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The problem colour is derived from this widget's palette, so it is computed again whenever
    // that palette changes.
    if (event->type() == QEvent::PaletteChange)
        updateProblemColor();
}

void SingleTextField::updateProblemColor()
{
    // Only the text role is set on the reason, so it keeps following the
    // rest of the palette; this widget's own palette change sets it again.
    QPalette palette = _problem->palette();
    palette.setColor(QPalette::WindowText, problemColor(this->palette()));
    _problem->setPalette(palette);
}

}  // namespace lockstep

/*
 * Builds the disclosure: a checkable tool button whose toggled signal drives showOpen, which flips
 * the arrow and shows or hides the body. setRows sets the title, then compares rows; rebuild makes
 * new inputs and reason labels only when the sequence of keys changes, otherwise the existing
 * inputs just take the new values through setValue. _inputs and _problems run parallel to _rows,
 * one entry per row at the same index, and rowOf maps an input back to that index when it reports
 * an edit. The reason labels take their colour from updateProblemColor after each is made and on
 * every palette change.
 */
#include "ui/disclosed_input_list.h"

#include "ui/appearance.h"
#include "ui/field_input.h"
#include "ui/field_row.h"
#include "ui/platform_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace lockstep {

DisclosedInputList::DisclosedInputList(const QString& toggleName, QWidget* parent)
    : QWidget(parent)
    , _toggle(new QToolButton)
    , _body(new QWidget)
    , _bodyLayout(new QVBoxLayout(_body))
    , _titleSpace(new QWidget)
{
    _toggle->setObjectName(toggleName);
    _toggle->setCheckable(true);
    _toggle->setAutoRaise(true);
    _toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Starts closed: a right arrow, with the body hidden.
    _toggle->setArrowType(Qt::RightArrow);
    _toggle->setFont(captionFont(_toggle->font()));
    _toggle->setFocusPolicy(Qt::StrongFocus);
    _bodyLayout->setContentsMargins(0, 2, 0, 0);
    _bodyLayout->setSpacing(4);
    // Laid out as a field's row, so that the rows stand under the field's
    // inputs: an empty title share, the rows, an empty buttons share.
    auto* column = new QVBoxLayout;
    column->addWidget(_toggle, 0, Qt::AlignLeft);
    column->addWidget(_body);
    auto* titleRow = new QHBoxLayout;
    // titleRow splits its share 1 to 4 between the title space and the column, and the outer row
    // splits 5 to 1 between that and the buttons space, so the column gets 4 of 6 parts of the
    // width, as the inputs of a field row do.
    QWidget* titleAndNames = rowShare(this, titleRow, 2);
    // Ignored, so its width comes from its stretch factor and not from its empty contents.
    _titleSpace->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(_titleSpace, 1);
    titleRow->addWidget(rowShare(this, column, 2), 4);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(2);
    row->addWidget(titleAndNames, 5, Qt::AlignTop);
    auto* buttonsSpace = new QWidget;
    buttonsSpace->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(buttonsSpace, 1);
    _body->hide();
    // Hidden until setRows gives it at least one row.
    hide();
    // Both a click and setOpen pass through toggled, so the arrow and the body follow the checked
    // state either way.
    connect(_toggle, &QToolButton::toggled, this, [this] { showOpen(); });
}

void DisclosedInputList::setTitleAbove(bool above)
{
    // A hidden title space gives its width to the column, so the rows spread under a title shown
    // above them.
    _titleSpace->setVisible(!above);
}

bool DisclosedInputList::isOpen() const
{
    return _toggle->isChecked();
}

void DisclosedInputList::setOpen(bool open)
{
    _toggle->setChecked(open);
}

void DisclosedInputList::showOpen()
{
    _toggle->setArrowType(isOpen() ? Qt::DownArrow : Qt::RightArrow);
    _body->setVisible(isOpen());
}

void DisclosedInputList::setRows(const QString& title, const std::vector<Row>& rows)
{
    _toggle->setText(title);
    // The title is set before this check, so a new count in it shows even when the rows are equal.
    if (rows == _rows)
        return;
    // The same keys in the same order keep the inputs: rows keyed a, b followed by a, b with a new
    // value only update them, while a, c or b, a rebuild all of them.
    const bool sameRows =
        rows.size() == _rows.size() &&
        std::equal(rows.begin(), rows.end(), _rows.begin(), [](const Row& a, const Row& b) { return a.key == b.key; });
    _rows = rows;
    if (!sameRows)
        rebuild();
    for (size_t i = 0; i < _rows.size(); ++i) {
        const Row& row = _rows[i];
        FieldInput* input = _inputs[i];
        input->setValue(row.value);
        // A non-empty readOnly both locks the input and becomes the reason in its tip: tip "Name"
        // with readOnly "set by the build" gives "Name: set by the build".
        input->setReadOnly(!row.readOnly.isEmpty());
        input->setToolTip(row.readOnly.isEmpty() ? row.tip : row.tip + QStringLiteral(": ") + row.readOnly);
        // An empty problem clears the mark and hides the reason under the input.
        input->setMarked(!row.problem.isEmpty());
        _problems[i]->setText(row.problem);
        _problems[i]->setVisible(!row.problem.isEmpty());
    }
    setVisible(!_rows.empty());
}

void DisclosedInputList::rebuild()
{
    // Deleting a widget also takes it out of _bodyLayout, so no stale items stay behind.
    for (FieldInput* input : _inputs)
        delete input;
    for (QLabel* problem : _problems)
        delete problem;
    _inputs.clear();
    _problems.clear();
    for (size_t i = 0; i < _rows.size(); ++i) {
        auto* input = new FieldInput;
        // All inputs share one object name, and all reason labels another, both made from the
        // list's own name.
        input->setObjectName(objectName() + QStringLiteral("Input"));
        input->setLabel(PlatformLabel::forPlatform(_rows[i].platform, _rows[i].caption));
        input->setAccessibleName(_rows[i].accessibleName);
        auto* problem = new QLabel;
        problem->setObjectName(objectName() + QStringLiteral("Problem"));
        problem->setTextFormat(Qt::PlainText);
        problem->setWordWrap(true);
        problem->setFont(captionFont(problem->font()));
        problem->hide();
        _bodyLayout->addWidget(input);
        _bodyLayout->addWidget(problem);
        _inputs.push_back(input);
        _problems.push_back(problem);
        updateProblemColor();
        // Only textEdited is forwarded, so values put in by setValue emit nothing; the row's index
        // is looked up when the edit happens.
        connect(input, &QLineEdit::textEdited, this, [this, input](const QString& text) {
            if (const std::optional<size_t> row = rowOf(input))
                emit changed(*row, text);
        });
    }
}

void DisclosedInputList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateProblemColor();
}

void DisclosedInputList::updateProblemColor()
{
    // Only the text role is set on the reasons, so they keep following the
    // rest of the palette.
    for (QLabel* problem : _problems) {
        QPalette palette = problem->palette();
        // The colour is worked out from the list's palette, the background the reasons stand on,
        // not from the label's.
        palette.setColor(QPalette::WindowText, problemColor(this->palette()));
        problem->setPalette(palette);
    }
}

std::optional<size_t> DisclosedInputList::rowOf(const QWidget* widget) const
{
    for (size_t i = 0; i < _inputs.size(); ++i) {
        if (_inputs[i] == widget)
            return i;
    }
    return std::nullopt;
}

std::vector<QWidget*> DisclosedInputList::focusOrder() const
{
    // The toggle always comes first; while closed, the hidden inputs are left out so focus cannot
    // land in them.
    std::vector<QWidget*> order{_toggle};
    if (isOpen())
        order.insert(order.end(), _inputs.begin(), _inputs.end());
    return order;
}

}  // namespace lockstep

/*
 * Shows a collapsible list of localized names, one FieldInput with a problem label under it per
 * row. setRows stores the rows, rebuilds the inputs only when the names shown (platform, kind and
 * locale, in order) change, then refreshes each input's value, read-only state, tooltip and
 * problem. The toggle's checked state alone decides whether the body is open. _rows, _inputs and
 * _problems stay parallel by index, and an edit is reported with the row its input currently
 * stands for.
 */
#include "ui/localized_name_list.h"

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

namespace {

// Two rows stand for the same name when platform, kind and locale agree.
bool sameName(const LocalizedNameList::Row& a, const LocalizedNameList::Row& b)
{
    // Value, file, problem and read-only reason are left out, so rows that differ only in those
    // keep their inputs.
    return a.platform == b.platform && a.kind == b.kind && a.locale == b.locale;
}

QString captionOf(const LocalizedNameList::Row& row)
{
    // E.g. a store listing for locale "de" is captioned "de store", a translation just "de".
    return row.kind == LocalizedNameKind::listing ? row.locale + QStringLiteral(" store") : row.locale;
}

}  // namespace

// The widgets are made without a parent and are adopted by the layouts below.
LocalizedNameList::LocalizedNameList(QWidget* parent)
    : QWidget(parent)
    , _toggle(new QToolButton)
    , _body(new QWidget)
    , _bodyLayout(new QVBoxLayout(_body))
    , _titleSpace(new QWidget)
{
    _toggle->setObjectName(QStringLiteral("localizedNamesToggle"));
    _toggle->setCheckable(true);
    _toggle->setAutoRaise(true);
    _toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _toggle->setArrowType(Qt::RightArrow);
    _toggle->setFont(captionFont(_toggle->font()));
    _toggle->setFocusPolicy(Qt::StrongFocus);
    _bodyLayout->setContentsMargins(0, 2, 0, 0);
    _bodyLayout->setSpacing(4);
    // Laid out as a field's row, so that the names stand under the name's
    // inputs: an empty title share, the names, an empty buttons share.
    auto* column = new QVBoxLayout;
    column->addWidget(_toggle, 0, Qt::AlignLeft);
    column->addWidget(_body);
    auto* titleRow = new QHBoxLayout;
    QWidget* titleAndNames = rowShare(this, titleRow, 2);
    // Ignored horizontally, so only the stretch factors decide the spacer's width.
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
    // Closed and hidden until setRows brings rows.
    _body->hide();
    hide();
    // Follows every change of the check, by click or by setOpen.
    connect(_toggle, &QToolButton::toggled, this, [this] { showOpen(); });
}

void LocalizedNameList::setTitleAbove(bool above)
{
    _titleSpace->setVisible(!above);
}

bool LocalizedNameList::isOpen() const
{
    return _toggle->isChecked();
}

void LocalizedNameList::setOpen(bool open)
{
    _toggle->setChecked(open);
}

void LocalizedNameList::showOpen()
{
    _toggle->setArrowType(isOpen() ? Qt::DownArrow : Qt::RightArrow);
    _body->setVisible(isOpen());
}

void LocalizedNameList::setRows(const std::vector<Row>& rows)
{
    // Identical rows change nothing, so an input is not reset while the user types in it.
    if (rows == _rows)
        return;
    // std::equal with sameName is reached only when both lists have the same length.
    const bool sameNames = rows.size() == _rows.size() && std::equal(rows.begin(), rows.end(), _rows.begin(), sameName);
    _rows = rows;
    // Different names rebuild every input; the same names keep them, so focus stays in the input
    // being typed in.
    if (!sameNames)
        rebuild();
    for (size_t i = 0; i < _rows.size(); ++i) {
        const Row& row = _rows[i];
        FieldInput* input = _inputs[i];
        input->setValue(row.value);
        // Read-only when a reason is given; the tooltip is then "file: reason".
        input->setReadOnly(!row.readOnly.isEmpty());
        input->setToolTip(row.readOnly.isEmpty() ? row.file : row.file + QStringLiteral(": ") + row.readOnly);
        input->setMarked(!row.problem.isEmpty());
        _problems[i]->setText(row.problem);
        _problems[i]->setVisible(!row.problem.isEmpty());
    }
    _toggle->setText(QStringLiteral("Languages and store listings (%1)").arg(_rows.size()));
    // With no rows the whole list is hidden.
    setVisible(!_rows.empty());
}

void LocalizedNameList::rebuild()
{
    // Deletes every input and label, which also takes them out of _bodyLayout.
    for (FieldInput* input : _inputs)
        delete input;
    for (QLabel* problem : _problems)
        delete problem;
    _inputs.clear();
    _problems.clear();
    for (size_t i = 0; i < _rows.size(); ++i) {
        auto* input = new FieldInput;
        input->setObjectName(QStringLiteral("localizedName"));
        input->setLabel(PlatformLabel::forPlatform(_rows[i].platform, captionOf(_rows[i])));
        input->setAccessibleName(platformTitle(_rows[i].platform) + QStringLiteral(" name in ") + captionOf(_rows[i]));
        auto* problem = new QLabel;
        problem->setTextFormat(Qt::PlainText);
        problem->setWordWrap(true);
        problem->setFont(captionFont(problem->font()));
        problem->hide();
        _bodyLayout->addWidget(input);
        _bodyLayout->addWidget(problem);
        _inputs.push_back(input);
        _problems.push_back(problem);
        // Called inside the loop, so each pass recolours the labels made so far as well.
        updateProblemColor();
        // The row is looked up by input when the edit happens, not captured, so later setRows
        // calls with the same names are reflected. textEdited, unlike textChanged, is not emitted
        // for a text set from code.
        connect(input, &QLineEdit::textEdited, this, [this, input](const QString& text) {
            if (const std::optional<Row> row = rowOf(input))
                emit changed(*row, text);
        });
    }
}

void LocalizedNameList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A palette change, such as a switch of light and dark appearance, recolours the problem
    // labels from the new palette.
    if (event->type() == QEvent::PaletteChange)
        updateProblemColor();
}

void LocalizedNameList::updateProblemColor()
{
    // Only the text role is set on the reasons, so they keep following the
    // rest of the palette.
    for (QLabel* problem : _problems) {
        QPalette palette = problem->palette();
        // The colour comes from the list's own palette, not the label's.
        palette.setColor(QPalette::WindowText, problemColor(this->palette()));
        problem->setPalette(palette);
    }
}

std::optional<LocalizedNameList::Row> LocalizedNameList::rowOf(const QWidget* widget) const
{
    // The position of the input is the position of its row, since rebuild makes one input per row
    // in order.
    for (size_t i = 0; i < _inputs.size(); ++i) {
        if (_inputs[i] == widget)
            return _rows[i];
    }
    return std::nullopt;
}

std::vector<QWidget*> LocalizedNameList::focusOrder() const
{
    // The toggle always comes first; the inputs follow only while the list is open, and the
    // problem labels never.
    std::vector<QWidget*> order{_toggle};
    if (isOpen())
        order.insert(order.end(), _inputs.begin(), _inputs.end());
    return order;
}

}  // namespace lockstep

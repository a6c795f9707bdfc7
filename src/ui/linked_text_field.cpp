/*
 * Keeps one SingleTextField per side of a setting and switches between linked mode, where the
 * first field edits every side, and expanded mode, where each field edits its own side. setProps
 * stores the sides, then matchSides grows or shrinks the fields, pushValues fills the inputs, and
 * showMode sets labels, visibility, problems and accessible text. setExpanded and toggle run the
 * same last two steps. Text typed into the first field while collapsed goes through typedInLinked,
 * which asks before overwriting differing values; every other field reports its own side directly.
 */
#include "ui/linked_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/field_input.h"
#include "ui/field_row.h"
#include "ui/help_button.h"
#include "ui/muted_icon_button.h"
#include "ui/single_text_field.h"
#include "ui/warning_mark.h"

namespace lockstep {
namespace {

// Sides that one input cannot show: two values differ, or a side cannot be
// edited (so that the others can).
bool needsSeparateInputs(const std::vector<LinkedTextField::Side>& sides)
{
    // True as soon as one side's value differs from the first side's, or any side has a read-only
    // reason. An empty list gives false without calling the lambda, so front() is never reached on
    // it.
    return std::any_of(sides.begin(), sides.end(), [&](const LinkedTextField::Side& side) {
        return side.descriptor.value() != sides.front().descriptor.value() || !side.readOnly.isEmpty();
    });
}

bool askToReplace(QWidget* parent, const QString& question, const QString& detail)
{
    // Cancel is the default button, so Return declines; only a click on Replace All returns true,
    // and closing the box any other way returns false.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Lockstep"), question, QMessageBox::Cancel, parent);
    box.setInformativeText(detail);
    QPushButton* replace = box.addButton(QStringLiteral("Replace All"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == replace;
}

bool sameSides(const std::vector<LinkedTextField::Side>& a, const std::vector<LinkedTextField::Side>& b)
{
    // Compares values and read-only reasons pair by pair, and the four-iterator std::equal gives
    // false when the lengths differ. Problems are not compared, so a change of problem alone does
    // not count as new values and keeps the user's mode.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const LinkedTextField::Side& x, const LinkedTextField::Side& y) {
                          return x.descriptor.value() == y.descriptor.value() && x.readOnly == y.readOnly;
                      });
}

}  // namespace

LinkedTextField::Props::Props(QString title, std::vector<Side> sides) : title(std::move(title)), sides(std::move(sides))
{}

// Builds two sides from the two descriptors, each with its problem and no read-only reason.
LinkedTextField::Props::Props(QString title, PlatformDataDescriptor first, PlatformDataDescriptor second,
                              QString firstProblem, QString secondProblem)
    : title(std::move(title))
    , sides{{std::move(first), std::move(firstProblem)}, {std::move(second), std::move(secondProblem)}}
{}

// _confirmReplace starts as the message box and can be swapped through setConfirmReplace. Until
// setProps runs there are no props, so the title is empty and edits are ignored.
LinkedTextField::LinkedTextField(QWidget* parent)
    : QWidget(parent)
    , _title(new QLabel(this))
    , _titleAbove(new QLabel(this))
    , _inputs(new QVBoxLayout)
    , _toggle(new MutedIconButton(Glyph::chevronDown, this))
    , _help(new HelpButton(this))
    , _multiple(new WarningMark(this))
    , _confirmReplace(askToReplace)
{
    _toggle->setObjectName(QStringLiteral("toggle"));
    _help->setObjectName(QStringLiteral("help"));
    _multiple->setObjectName(QStringLiteral("multipleValues"));
    _multiple->setDescription(QStringLiteral("Multiple values"),
                              QStringLiteral("The platforms hold different values: expand to see each"));
    // Stays hidden until showMode finds the field collapsed over differing values.
    _multiple->hide();
    setUpFieldTitle(_title, Qt::AlignVCenter);

    QWidget* inputs = rowShare(this, _inputs, 0);

    // Title and inputs share a row of their own, so that the title is centred
    // against the inputs whatever the height of the buttons.
    auto* titleRow = new QHBoxLayout;
    QWidget* titleAndInputs = rowShare(this, titleRow, 2);
    // Of the five shares given to titleAndInputs, the title takes one and the inputs four.
    titleRow->addWidget(_title, 1);
    titleRow->addWidget(inputs, 4);

    QHBoxLayout* row = titleAboveAndRow(this, _titleAbove);
    row->addWidget(titleAndInputs, 5, Qt::AlignTop);
    QWidget* buttons = buttonsShare(this, _toggle, _help);
    // The cast relies on buttonsShare giving its widget a horizontal layout; the mark goes in at
    // index 2 of that layout.
    static_cast<QHBoxLayout*>(buttons->layout())->insertWidget(2, _multiple, 0, Qt::AlignVCenter);
    row->addWidget(buttons, 1, Qt::AlignTop);

    connect(_toggle, &QAbstractButton::clicked, this, &LinkedTextField::toggle);
    // Two inputs exist before any props arrive, as the two-side Props constructor has it; showMode
    // then hides the second while collapsed.
    matchSides(2);
    showMode();
}

LinkedTextField::~LinkedTextField() = default;

void LinkedTextField::matchSides(size_t count)
{
    // Fields are only added or dropped at the end, so the index each handler captures stays the
    // position of its field.
    while (_fields.size() < count) {
        const size_t index = _fields.size();
        auto* field = new SingleTextField(this);
        field->setObjectName(QStringLiteral("field%1").arg(index + 1));
        field->input()->setObjectName(QStringLiteral("input%1").arg(index + 1));
        _inputs->addWidget(field);
        _fields.push_back(field);
        connect(field, &SingleTextField::changed, this, [this, index](const QString& text) {
            // Edits before any props, or on a field beyond the current sides, are dropped.
            if (!_props || index >= _props->sides.size())
                return;
            // Only the first field while collapsed goes through the confirmation; every other
            // input reports its own side with linked false.
            if (index == 0 && !_expanded)
                typedInLinked(text);
            else
                emit changed(text, false, _props->sides[index].descriptor);
        });
    }
    // The first field is always kept, since showMode, pushValues and typedInLinked reach it by
    // _fields[0].
    while (_fields.size() > count && _fields.size() > 1) {
        // Deleting the widget also takes it out of _inputs and drops its connection with the
        // handler.
        delete _fields.back();
        _fields.pop_back();
    }
}

bool LinkedTextField::sidesDiffer() const
{
    // False without props or sides. Unlike needsSeparateInputs, read-only reasons are not counted,
    // so the Multiple values state appears only for values that differ.
    return _props && std::any_of(_props->sides.begin(), _props->sides.end(), [&](const Side& side) {
               return side.descriptor.value() != _props->sides.front().descriptor.value();
           });
}

// Reached only from the first field's handler, which has already checked that props are set.
void LinkedTextField::typedInLinked(const QString& text)
{
    // When every side holds the same value nothing is hidden, so the text goes straight out as a
    // linked change.
    if (!sidesDiffer()) {
        emit changed(text, true, _props->sides.front().descriptor);
        return;
    }
    // The values the user cannot see here would all be replaced: ask first.
    QStringList values;
    // One line per side, "Platform: value", with (none) for an empty value; e.g. Android holding
    // "Foo" and iOS nothing give "Android: Foo" and "iOS: (none)".
    for (const Side& side : _props->sides)
        values << platformTitle(side.descriptor.platform()) + QStringLiteral(": ") +
                      (side.descriptor.value().isEmpty() ? QStringLiteral("(none)") : side.descriptor.value());
    const QString question =
        QStringLiteral("Replace the %1 of every platform with \u201c%2\u201d?").arg(_props->title, text);
    const QString detail =
        QStringLiteral("The platforms hold different values now:\n") + values.join(QLatin1Char('\n'));
    // The dialog runs its own event loop, during which the field may be deleted; the guard stops
    // any use of this afterwards.
    const QPointer<LinkedTextField> alive(this);
    const bool replace = _confirmReplace(this, question, detail);
    if (!alive)
        return;
    // Accepted: one linked change with the first side's descriptor carries the typed text to every
    // side.
    if (replace) {
        emit changed(text, true, _props->sides.front().descriptor);
        return;
    }
    // Not replaced: the input shows no value again, and the values show each in its input.
    _fields[0]->setValue(QString());
    setExpanded(true);
    _fields[0]->input()->setFocus();
}

void LinkedTextField::setExpanded(bool expanded)
{
    // An unchanged mode leaves inputs and labels as they are.
    if (_expanded == expanded)
        return;
    _expanded = expanded;
    // Both steps read _expanded, so it is set before them.
    pushValues();
    showMode();
}

void LinkedTextField::pushValues()
{
    if (!_props)
        return;
    // Collapsed over differing values, the one input shows none of them.
    const bool multiple = !_expanded && sidesDiffer();
    // Indexes _fields by side, so matchSides must have made one field per side before this runs,
    // as setProps does.
    for (size_t i = 0; i < _props->sides.size(); ++i)
        _fields[i]->setValue(i == 0 && multiple ? QString() : _props->sides[i].descriptor.value());
}

void LinkedTextField::setTitleAbove(bool above)
{
    // Both labels carry the same text, set in showMode; only one of them shows at a time.
    _titleAbove->setVisible(above);
    _title->setVisible(!above);
}

void LinkedTextField::setHelp(const QString& help)
{
    // The title comes from the current props, so help set before any props gets an empty title.
    _help->setHelp(_props ? _props->title : QString(), help);
}

std::optional<LinkedTextField::InputSide> LinkedTextField::sideOf(const QWidget* input) const
{
    if (!_props)
        return std::nullopt;
    // Matches either the SingleTextField or its inner input; linked is true only for the first
    // field while collapsed.
    for (size_t i = 0; i < _fields.size() && i < _props->sides.size(); ++i) {
        if (_fields[i]->input() == input || _fields[i] == input)
            return InputSide{_props->sides[i].descriptor, i == 0 && !_expanded};
    }
    return std::nullopt;
}

std::vector<QWidget*> LinkedTextField::focusOrder() const
{
    std::vector<QWidget*> order;
    // Collapsed, only the first input is listed, since the others are hidden; expanded, one per
    // side. The warning mark never takes focus in this order.
    const size_t shown = _expanded && _props ? _props->sides.size() : 1;
    for (size_t i = 0; i < shown && i < _fields.size(); ++i)
        order.push_back(_fields[i]->input());
    order.push_back(_toggle);
    order.push_back(_help);
    return order;
}

void LinkedTextField::setProps(const Props& props)
{
    // New values that differ (another program renamed the app on one
    // platform, a revert brought back what the files hold) are never hidden
    // behind the one input; values the field already had keep the mode the
    // user chose.
    if ((!_props || !sameSides(_props->sides, props.sides)) && needsSeparateInputs(props.sides))
        _expanded = true;
    _props = props;
    // Must come before pushValues and showMode, which index _fields by side.
    matchSides(props.sides.size());
    pushValues();
    showMode();
}

void LinkedTextField::toggle()
{
    setExpanded(!_expanded);
}

void LinkedTextField::showMode()
{
    const QString title = _props ? _props->title : QString();
    _title->setText(title);
    _titleAbove->setText(title);
    _toggle->setGlyph(_expanded ? Glyph::chevronUp : Glyph::chevronDown);
    _toggle->setAccessibleName((_expanded ? QStringLiteral("Collapse ") : QStringLiteral("Expand ")) + title);
    // Fields after the first show only while expanded; hidden, they still receive their values
    // from pushValues.
    for (size_t i = 1; i < _fields.size(); ++i)
        _fields[i]->setVisible(_expanded);
    // With no sides there is nothing to label; the title and toggle are already set.
    if (!_props || _props->sides.empty())
        return;

    const std::vector<Side>& sides = _props->sides;
    for (size_t i = 0; i < sides.size(); ++i) {
        // Labels appear only in expanded mode; collapsed, the one input has none.
        _fields[i]->setLabel(_expanded ? std::optional(sides[i].descriptor.label()) : std::nullopt);
        _fields[i]->setProblem(sides[i].problem);
        _fields[i]->setReadOnlyReason(sides[i].readOnly);
        _fields[i]->input()->setAccessibleName(title + QStringLiteral(" (") + platformTitle(sides[i].descriptor.platform()) + QLatin1Char(')'));
    }
    if (!_expanded) {
        // The one input of linked mode edits every side: it is read-only when any is.
        QString problem;
        QString readOnly;
        for (const Side& side : sides) {
            if (problem.isEmpty())
                problem = side.problem;
            if (readOnly.isEmpty())
                readOnly = side.readOnly;
        }
        _fields[0]->setProblem(problem);
        _fields[0]->setReadOnlyReason(readOnly);
        _fields[0]->input()->setAccessibleName(title);
    }
    const bool multiple = !_expanded && sidesDiffer();
    _fields[0]->input()->setPlaceholderText(multiple ? QStringLiteral("Multiple values") : QString());
    // The accessible description gives the problem when there is one, else the read-only reason,
    // unless the sides differ.
    const QString& plain = _fields[0]->problem().isEmpty() ? _fields[0]->readOnlyReason() : _fields[0]->problem();
    _fields[0]->input()->setAccessibleDescription(multiple ? QStringLiteral("Multiple values: the platforms differ")
                                                           : plain);
    _multiple->setVisible(multiple);
    _help->setAccessibleName(QStringLiteral("Help on ") + title);
}

}  // namespace lockstep

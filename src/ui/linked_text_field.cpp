#include "ui/linked_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/field_input.h"
#include "ui/field_row.h"
#include "ui/help_button.h"
#include "ui/muted_icon_button.h"
#include "ui/single_text_field.h"

namespace lockstep {
namespace {

// Sides that one input cannot show: two values differ, or a side cannot be
// edited (so that the others can).
bool needsSeparateInputs(const std::vector<LinkedTextField::Side>& sides)
{
    return std::any_of(sides.begin(), sides.end(), [&](const LinkedTextField::Side& side) {
        return side.descriptor.value() != sides.front().descriptor.value() || !side.readOnly.isEmpty();
    });
}

bool sameSides(const std::vector<LinkedTextField::Side>& a, const std::vector<LinkedTextField::Side>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const LinkedTextField::Side& x, const LinkedTextField::Side& y) {
                          return x.descriptor.value() == y.descriptor.value() && x.readOnly == y.readOnly;
                      });
}

}  // namespace

LinkedTextField::Props::Props(QString title, std::vector<Side> sides) : title(std::move(title)), sides(std::move(sides))
{}

LinkedTextField::Props::Props(QString title, PlatformDataDescriptor first, PlatformDataDescriptor second,
                              QString firstProblem, QString secondProblem)
    : title(std::move(title))
    , sides{{std::move(first), std::move(firstProblem)}, {std::move(second), std::move(secondProblem)}}
{}

LinkedTextField::LinkedTextField(QWidget* parent)
    : QWidget(parent)
    , _title(new QLabel(this))
    , _inputs(new QVBoxLayout)
    , _toggle(new MutedIconButton(Glyph::chevronDown, this))
    , _help(new HelpButton(this))
{
    _toggle->setObjectName(QStringLiteral("toggle"));
    _help->setObjectName(QStringLiteral("help"));
    setUpFieldTitle(_title, Qt::AlignVCenter);

    QWidget* inputs = rowShare(this, _inputs, 0);

    // Title and inputs share a row of their own, so that the title is centred
    // against the inputs whatever the height of the buttons.
    auto* titleRow = new QHBoxLayout;
    QWidget* titleAndInputs = rowShare(this, titleRow, 2);
    titleRow->addWidget(_title, 1);
    titleRow->addWidget(inputs, 4);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(titleAndInputs, 5, Qt::AlignTop);
    row->addWidget(buttonsShare(this, _toggle, _help), 1, Qt::AlignTop);

    connect(_toggle, &QAbstractButton::clicked, this, &LinkedTextField::toggle);
    matchSides(2);
    showMode();
}

LinkedTextField::~LinkedTextField() = default;

void LinkedTextField::matchSides(size_t count)
{
    while (_fields.size() < count) {
        const size_t index = _fields.size();
        auto* field = new SingleTextField(this);
        field->setObjectName(QStringLiteral("field%1").arg(index + 1));
        field->input()->setObjectName(QStringLiteral("input%1").arg(index + 1));
        _inputs->addWidget(field);
        _fields.push_back(field);
        connect(field, &SingleTextField::changed, this, [this, index](const QString& text) {
            if (_props && index < _props->sides.size())
                emit changed(text, index == 0 && !_expanded, _props->sides[index].descriptor);
        });
    }
    while (_fields.size() > count && _fields.size() > 1) {
        delete _fields.back();
        _fields.pop_back();
    }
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
    matchSides(props.sides.size());
    for (size_t i = 0; i < props.sides.size(); ++i)
        _fields[i]->setValue(props.sides[i].descriptor.value());
    showMode();
}

void LinkedTextField::toggle()
{
    _expanded = !_expanded;
    showMode();
}

void LinkedTextField::showMode()
{
    const QString title = _props ? _props->title : QString();
    _title->setText(title);
    _toggle->setGlyph(_expanded ? Glyph::chevronUp : Glyph::chevronDown);
    _toggle->setAccessibleName((_expanded ? QStringLiteral("Collapse ") : QStringLiteral("Expand ")) + title);
    for (size_t i = 1; i < _fields.size(); ++i)
        _fields[i]->setVisible(_expanded);
    if (!_props || _props->sides.empty())
        return;

    const std::vector<Side>& sides = _props->sides;
    for (size_t i = 0; i < sides.size(); ++i) {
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
}

}  // namespace lockstep

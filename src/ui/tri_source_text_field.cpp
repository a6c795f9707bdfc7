/*
 * Lays out a title, the pubspec input that always exists and, while expanded, one input per
 * platform side, with a toggle and a warning mark beside them. setProps stores the props and then
 * runs pushValues and showState. toggle flips _expanded, creates or destroys the platform inputs,
 * and then runs the same two steps. _platformInputs holds the inputs in the order of the props'
 * sides, and pushValues relies on that order to pair each input with its Side.
 */
#include "ui/tri_source_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/field_input.h"
#include "ui/field_row.h"
#include "ui/muted_icon_button.h"
#include "ui/single_text_field.h"
#include "ui/warning_mark.h"

namespace lockstep {

TriSourceTextField::TriSourceTextField(QWidget* parent)
    : QWidget(parent)
    , _title(new QLabel(this))
    , _titleAbove(new QLabel(this))
    , _inputs(nullptr)
    , _pubspec(new SingleTextField(this))
    , _toggle(new MutedIconButton(Glyph::chevronDown, this))
    , _warning(new WarningMark(this))
{
    _pubspec->setObjectName(QStringLiteral("pubspecField"));
    _pubspec->input()->setObjectName(QStringLiteral("pubspecInput"));
    _toggle->setObjectName(QStringLiteral("toggle"));
    _warning->setObjectName(QStringLiteral("warning"));
    setUpFieldTitle(_title, Qt::AlignTop);
    _title->setContentsMargins(0, 6, 0, 0);

    _inputs = new QVBoxLayout;
    QWidget* inputs = rowShare(this, _inputs, 8);
    _inputs->addWidget(_pubspec);

    QHBoxLayout* row = titleAboveAndRow(this, _titleAbove);
    row->addWidget(_title, 1, Qt::AlignTop);
    row->addWidget(inputs, 4, Qt::AlignTop);
    row->addWidget(buttonsShare(this, _toggle, _warning), 1, Qt::AlignTop);

    _warning->hide();
    connect(_toggle, &QAbstractButton::clicked, this, &TriSourceTextField::toggle);
    connect(_pubspec, &SingleTextField::changed, this, &TriSourceTextField::pubspecChanged);
    // At this point there are no props yet, so this sets an empty title and the collapsed chevron,
    // and keeps the warning hidden.
    showState();
}

TriSourceTextField::~TriSourceTextField() = default;

void TriSourceTextField::setProps(const Props& props)
{
    // Only the first call decides the starting expanded state. On later calls ownPlatformValues
    // moves only the warning mark.
    const bool first = !_props;
    _props = props;
    if (first) {
        _expanded = props.ownPlatformValues;
        if (_expanded)
            createPlatformInputs();
    }
    pushValues();
    showState();
}

void TriSourceTextField::toggle()
{
    _expanded = !_expanded;
    if (_expanded)
        createPlatformInputs();
    else
        destroyPlatformInputs();
    // createPlatformInputs leaves new fields empty, so pushValues fills them from the last props.
    pushValues();
    showState();
}

void TriSourceTextField::createPlatformInputs()
{
    // Keyboard order follows reading order: pubspec, each platform, then the toggle.
    QWidget* previous = _pubspec->input();
    for (const Side& side : _props->platforms) {
        const QString name = QString::fromUtf8(platformName(side.platform));
        auto* field = new SingleTextField(this);
        field->setObjectName(name + QStringLiteral("Field"));
        field->input()->setObjectName(name + QStringLiteral("Input"));
        _inputs->addWidget(field);
        // The platform is captured by value, so each field's signal names its own platform however
        // the props change later.
        connect(field, &SingleTextField::changed, this,
                [this, platform = side.platform](const QString& text) { emit platformChanged(platform, text); });
        setTabOrder(previous, field->input());
        previous = field->input();
        _platformInputs.emplace_back(side.platform, field);
    }
    setTabOrder(previous, _toggle);
}

void TriSourceTextField::destroyPlatformInputs()
{
    // Deleting a child widget also takes it out of the _inputs layout, so only the vector needs
    // clearing.
    for (const auto& [platform, field] : _platformInputs)
        delete field;
    _platformInputs.clear();
}

void TriSourceTextField::pushValues()
{
    // Before the first setProps there are no values to push.
    if (!_props)
        return;
    const Props& props = *_props;
    _pubspec->setProps({props.pubspecValue, std::nullopt, props.pubspecProblem});
    _pubspec->input()->setAccessibleName(props.title);
    _pubspec->input()->setPlaceholderText(props.pubspecHint);
    // The platforms shown change only with the project: inputs made for
    // others are made again.
    const bool same =
        std::equal(_platformInputs.begin(), _platformInputs.end(), props.platforms.begin(), props.platforms.end(),
                   [](const auto& input, const Side& side) { return input.first == side.platform; });
    // While collapsed, _platformInputs is empty and same is false for any non-empty sides, but
    // nothing is built. While expanded, inputs for android and ios against new sides for ios alone
    // are destroyed, and one ios input is made.
    if (_expanded && !same) {
        destroyPlatformInputs();
        createPlatformInputs();
    }
    // The loop walks the inputs, not the sides, so it indexes props.platforms only where the
    // rebuild above has made the two lists match. While collapsed it runs zero times.
    for (size_t i = 0; i < _platformInputs.size(); ++i) {
        const Side& side = props.platforms[i];
        SingleTextField* field = _platformInputs[i].second;
        field->setProps(
            {side.value.value_or(QString()), PlatformLabel::forPlatform(side.platform, side.key), side.problem});
        field->input()->setAccessibleName(props.title + QStringLiteral(" (") + platformTitle(side.platform) +
                                          QStringLiteral(")"));
        // These are set on every push, so an empty readOnly or note clears what an earlier push
        // showed.
        field->setReadOnlyReason(side.readOnly);
        field->setNote(side.note, side.noteTip);
    }
}

void TriSourceTextField::setTitleAbove(bool above)
{
    _titleAbove->setVisible(above);
    _title->setVisible(!above);
}

std::optional<SupportedPlatform> TriSourceTextField::platformOf(const QWidget* widget) const
{
    for (const auto& [platform, field] : _platformInputs) {
        // The widget is tested first so that null matches no platform. isAncestorOf maps the inner
        // input, or anything inside a field, to that field's platform.
        if (widget && (field == widget || field->isAncestorOf(widget)))
            return platform;
    }
    return std::nullopt;
}

std::vector<QWidget*> TriSourceTextField::focusOrder() const
{
    // Mirrors the tab chain that createPlatformInputs sets up, so the two must change together.
    std::vector<QWidget*> order{_pubspec->input()};
    for (const auto& [platform, field] : _platformInputs)
        order.push_back(field->input());
    order.push_back(_toggle);
    return order;
}

void TriSourceTextField::showState()
{
    const QString title = _props ? _props->title : QString();
    _title->setText(title);
    _titleAbove->setText(title);
    _toggle->setGlyph(_expanded ? Glyph::chevronUp : Glyph::chevronDown);
    _toggle->setAccessibleName((_expanded ? QStringLiteral("Collapse ") : QStringLiteral("Expand ")) + title);
    // Hidden before the first setProps and whenever ownPlatformValues is false.
    _warning->setVisible(_props && _props->ownPlatformValues);
}

}  // namespace lockstep

#include "ui/linked_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/field_input.h"
#include "ui/field_row.h"
#include "ui/help_button.h"
#include "ui/muted_icon_button.h"
#include "ui/single_text_field.h"

namespace lockstep {
namespace {

QString platformSuffix(SupportedPlatform platform)
{
    return platform == SupportedPlatform::android ? QStringLiteral(" (Android)") : QStringLiteral(" (iOS)");
}

}  // namespace

LinkedTextField::LinkedTextField(QWidget* parent)
    : QWidget(parent),
      _title(new QLabel(this)),
      _field1(new SingleTextField(this)),
      _field2(new SingleTextField(this)),
      _toggle(new MutedIconButton(Glyph::chevronDown, this)),
      _help(new HelpButton(this))
{
    _field1->setObjectName(QStringLiteral("field1"));
    _field2->setObjectName(QStringLiteral("field2"));
    _field1->input()->setObjectName(QStringLiteral("input1"));
    _field2->input()->setObjectName(QStringLiteral("input2"));
    _toggle->setObjectName(QStringLiteral("toggle"));
    _help->setObjectName(QStringLiteral("help"));
    setUpFieldTitle(_title, Qt::AlignVCenter);

    auto* inputsLayout = new QVBoxLayout;
    QWidget* inputs = rowShare(this, inputsLayout, 0);
    inputsLayout->addWidget(_field1);
    inputsLayout->addWidget(_field2);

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
    connect(_field1, &SingleTextField::changed, this, [this](const QString& text) {
        if (_props)
            emit changed(text, !_expanded, _props->data1);
    });
    connect(_field2, &SingleTextField::changed, this, [this](const QString& text) {
        if (_props)
            emit changed(text, false, _props->data2);
    });
    showMode();
}

LinkedTextField::~LinkedTextField() = default;

void LinkedTextField::setProps(const Props& props)
{
    if (!_props)
        _expanded = props.data1.value() != props.data2.value();
    _props = props;
    _field1->setValue(props.data1.value());
    _field2->setValue(props.data2.value());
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
    _field2->setVisible(_expanded);
    if (!_props)
        return;

    if (_expanded) {
        _field1->setLabel(_props->data1.label());
        _field2->setLabel(_props->data2.label());
        _field1->setProblem(_props->problem1);
        _field2->setProblem(_props->problem2);
        _field1->input()->setAccessibleName(title + platformSuffix(_props->data1.platform()));
        _field2->input()->setAccessibleName(title + platformSuffix(_props->data2.platform()));
    } else {
        _field1->setLabel(std::nullopt);
        _field1->setProblem(_props->problem1.isEmpty() ? _props->problem2 : _props->problem1);
        _field2->setProblem(_props->problem2);
        _field1->input()->setAccessibleName(title);
        _field2->input()->setAccessibleName(title + platformSuffix(_props->data2.platform()));
    }
}

}  // namespace lockstep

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
      _androidField(new SingleTextField(this)),
      _iosField(new SingleTextField(this)),
      _toggle(new MutedIconButton(Glyph::chevronDown, this)),
      _help(new HelpButton(this))
{
    _androidField->setObjectName(QStringLiteral("field1"));
    _iosField->setObjectName(QStringLiteral("field2"));
    _androidField->input()->setObjectName(QStringLiteral("input1"));
    _iosField->input()->setObjectName(QStringLiteral("input2"));
    _toggle->setObjectName(QStringLiteral("toggle"));
    _help->setObjectName(QStringLiteral("help"));
    setUpFieldTitle(_title, Qt::AlignVCenter);

    auto* inputsLayout = new QVBoxLayout;
    QWidget* inputs = rowShare(this, inputsLayout, 0);
    inputsLayout->addWidget(_androidField);
    inputsLayout->addWidget(_iosField);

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
    connect(_androidField, &SingleTextField::changed, this, [this](const QString& text) {
        if (_props)
            emit changed(text, !_expanded, _props->android);
    });
    connect(_iosField, &SingleTextField::changed, this, [this](const QString& text) {
        if (_props)
            emit changed(text, false, _props->ios);
    });
    showMode();
}

LinkedTextField::~LinkedTextField() = default;

void LinkedTextField::setProps(const Props& props)
{
    if (!_props)
        _expanded = props.android.value() != props.ios.value() || !props.androidReadOnly.isEmpty() ||
                    !props.iosReadOnly.isEmpty();
    _props = props;
    _androidField->setValue(props.android.value());
    _iosField->setValue(props.ios.value());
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
    _iosField->setVisible(_expanded);
    if (!_props)
        return;

    // The one input of linked mode edits both sides: it is read-only when either is.
    _androidField->setReadOnlyReason(_expanded || !_props->androidReadOnly.isEmpty() ? _props->androidReadOnly
                                                                                      : _props->iosReadOnly);
    _iosField->setReadOnlyReason(_props->iosReadOnly);
    if (_expanded) {
        _androidField->setLabel(_props->android.label());
        _iosField->setLabel(_props->ios.label());
        _androidField->setProblem(_props->androidProblem);
        _iosField->setProblem(_props->iosProblem);
        _androidField->input()->setAccessibleName(title + platformSuffix(_props->android.platform()));
        _iosField->input()->setAccessibleName(title + platformSuffix(_props->ios.platform()));
    } else {
        _androidField->setLabel(std::nullopt);
        _androidField->setProblem(_props->androidProblem.isEmpty() ? _props->iosProblem : _props->androidProblem);
        _iosField->setProblem(_props->iosProblem);
        _androidField->input()->setAccessibleName(title);
        _iosField->input()->setAccessibleName(title + platformSuffix(_props->ios.platform()));
    }
}

}  // namespace lockstep

#include "ui/tri_source_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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
    showState();
}

TriSourceTextField::~TriSourceTextField() = default;

void TriSourceTextField::setProps(const Props& props)
{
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
    pushValues();
    showState();
}

void TriSourceTextField::createPlatformInputs()
{
    _android = new SingleTextField(this);
    _android->setObjectName(QStringLiteral("androidField"));
    _android->input()->setObjectName(QStringLiteral("androidInput"));
    _ios = new SingleTextField(this);
    _ios->setObjectName(QStringLiteral("iosField"));
    _ios->input()->setObjectName(QStringLiteral("iosInput"));
    _inputs->addWidget(_android);
    _inputs->addWidget(_ios);
    connect(_android, &SingleTextField::changed, this, &TriSourceTextField::androidChanged);
    connect(_ios, &SingleTextField::changed, this, &TriSourceTextField::iosChanged);
    // Keyboard order follows reading order: pubspec, Android, iOS, then the toggle.
    setTabOrder(_pubspec->input(), _android->input());
    setTabOrder(_android->input(), _ios->input());
    setTabOrder(_ios->input(), _toggle);
}

void TriSourceTextField::destroyPlatformInputs()
{
    delete _android;
    delete _ios;
    _android = nullptr;
    _ios = nullptr;
}

void TriSourceTextField::pushValues()
{
    if (!_props)
        return;
    const Props& props = *_props;
    _pubspec->setProps({props.pubspecValue, std::nullopt, props.pubspecProblem});
    _pubspec->input()->setAccessibleName(props.title);
    _pubspec->input()->setPlaceholderText(props.pubspecHint);
    if (_android) {
        _android->setProps({props.androidValue.value_or(QString()),
                            PlatformLabel::forPlatform(SupportedPlatform::android, props.androidKey),
                            props.androidProblem});
        _android->input()->setAccessibleName(props.title + QStringLiteral(" (Android)"));
        _android->setReadOnlyReason(props.androidReadOnly);
        _android->setNote(props.androidNote, props.androidNoteTip);
    }
    if (_ios) {
        _ios->setProps({props.iosValue.value_or(QString()),
                        PlatformLabel::forPlatform(SupportedPlatform::ios, props.iosKey), props.iosProblem});
        _ios->input()->setAccessibleName(props.title + QStringLiteral(" (iOS)"));
        _ios->setReadOnlyReason(props.iosReadOnly);
        _ios->setNote(props.iosNote, props.iosNoteTip);
    }
}

void TriSourceTextField::setTitleAbove(bool above)
{
    _titleAbove->setVisible(above);
    _title->setVisible(!above);
}

std::optional<SupportedPlatform> TriSourceTextField::platformOf(const QWidget* widget) const
{
    const auto holds = [&](const SingleTextField* field) {
        return field && widget && (field == widget || field->isAncestorOf(widget));
    };
    if (holds(_android))
        return SupportedPlatform::android;
    if (holds(_ios))
        return SupportedPlatform::ios;
    return std::nullopt;
}

std::vector<QWidget*> TriSourceTextField::focusOrder() const
{
    std::vector<QWidget*> order{_pubspec->input()};
    if (_android)
        order.push_back(_android->input());
    if (_ios)
        order.push_back(_ios->input());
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
    _warning->setVisible(_props && _props->ownPlatformValues);
}

}  // namespace lockstep

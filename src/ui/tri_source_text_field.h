#pragma once

#include "platform.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace lockstep {

class MutedIconButton;
class SingleTextField;
class WarningMark;

// A version setting with three sources: the pubspec input, always shown, and an
// Android and an iOS input shown while the field is expanded. It starts expanded
// exactly when ownPlatformValues is true at the first setProps; after that only the
// toggle changes it. The warning mark follows ownPlatformValues on every setProps.
// The platform inputs are created on expanding, from the values last given, and
// destroyed on collapsing, so their editing buffers do not outlive them.
//
// Row: title (1 share, right-aligned, 6 points below the top), 2-point gap, inputs
// 8 points apart (4 shares), toggle and warning mark (1 share).
//
// Accessible names: the pubspec input is the title, a platform input the
// title followed by its platform's title in parentheses (" (Android)"), the
// toggle "Expand " or "Collapse " followed by the title, as its chevron shows.
// Object names: "androidField" and "androidInput", after the platform's folder.
class TriSourceTextField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TriSourceTextField)

public:
    // One platform's input.
    struct Side {
        SupportedPlatform platform = SupportedPlatform::android;
        QString key;                   // its key in the platform's file: "versionName"
        std::optional<QString> value;  // absent: shown as the empty text
        QString problem = {};          // why a value cannot be written; empty: it can
        // Under an input whose value is a reference: the value it stands for
        // and where from ("1.2.3 from pubspec.yaml"), and the reference.
        QString note = {};
        QString noteTip = {};
        // Why the input cannot be edited (its files could not be read, or the
        // build sets the value); empty: it can.
        QString readOnly = {};
    };
    struct Props {
        bool ownPlatformValues = false;  // a platform takes the version from elsewhere than the pubspec
        QString title;
        QString pubspecValue;
        std::vector<Side> platforms;  // in the order shown
        QString pubspecProblem = {};  // why a value cannot be written; empty: it can
        QString pubspecHint = {};     // shown in the empty pubspec input: what builds use while it holds none
    };

    explicit TriSourceTextField(QWidget* parent = nullptr);
    ~TriSourceTextField() override;

    // Pushes new values in; replaces an input's text only where it differs, and reports nothing.
    void setProps(const Props& props);

    bool isExpanded() const { return _expanded; }
    // In a narrow pane the title stands above the inputs, left-aligned.
    void setTitleAbove(bool above);
    // The platform whose input `widget` is or is in; none for the pubspec's
    // input and anything else.
    std::optional<SupportedPlatform> platformOf(const QWidget* widget) const;
    // The visible inputs and the toggle, in keyboard order.
    std::vector<QWidget*> focusOrder() const;

signals:
    // Every change the user makes in that input, once, with the whole text.
    void pubspecChanged(const QString& text);
    void platformChanged(SupportedPlatform platform, const QString& text);

private:
    void toggle();
    void showState();
    void createPlatformInputs();
    void destroyPlatformInputs();
    void pushValues();

    QLabel* _title;
    QLabel* _titleAbove;
    QVBoxLayout* _inputs;
    SingleTextField* _pubspec;
    // The platform inputs while expanded, in the order of the props' sides.
    std::vector<std::pair<SupportedPlatform, SingleTextField*>> _platformInputs;
    MutedIconButton* _toggle;
    WarningMark* _warning;
    std::optional<Props> _props;
    bool _expanded = false;
};

}  // namespace lockstep

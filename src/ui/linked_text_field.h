#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/platform_data_descriptor.h"

class QLabel;
class QVBoxLayout;

namespace lockstep {

class HelpButton;
class MutedIconButton;
class SingleTextField;
class WarningMark;

// One setting that exists on several platforms, edited for all at once (linked:
// one input without label) or for each separately (expanded: one labelled input
// per side). The mode is separate when the values given differ, or when a side
// cannot be edited (so that the others can); it turns separate again whenever
// new values arrive that differ, and otherwise only the toggle changes it. The
// inputs live as long as the field (one more is made when a side is added); in linked mode all but the first are hidden
// but still take their values.
//
// Row: title (1 share, right-aligned, centred against the inputs), 2-point gap,
// inputs (4 shares), toggle and help button (1 share).
//
// Object names: the sides' fields are field1, field2, ... and their inputs
// input1, input2, ... in the order of the sides. Accessible names: the linked
// input is the title; the separate inputs are the title followed by the
// platform's name in parentheses (" (Android)", " (iOS)", " (macOS)", ...); the
// toggle is "Expand " or "Collapse " followed by the title, as its chevron shows.
//
// Collapsed by the user while the sides differ, the one input shows no value
// but "Multiple values" (its placeholder) and a mark beside it; typing there
// first asks whether to replace every platform's value. Declined, the
// keystroke is undone and the field expands, so the values can be seen.
class LinkedTextField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkedTextField)

public:
    struct Side {
        PlatformDataDescriptor descriptor;
        QString problem = {};   // why the side's value cannot be written; empty: it can
        QString readOnly = {};  // why the side's value cannot be edited here; empty: it can
    };
    struct Props {
        Props(QString title, std::vector<Side> sides);
        // Two sides, as the mobile platforms have them.
        Props(QString title, PlatformDataDescriptor first, PlatformDataDescriptor second, QString firstProblem = {},
              QString secondProblem = {});

        QString title;
        std::vector<Side> sides;  // the first is the one input of linked mode
    };

    // Asks whether the typed text may replace the differing values; tests replace it.
    using ConfirmReplace = std::function<bool(QWidget* parent, const QString& question, const QString& detail)>;

    explicit LinkedTextField(QWidget* parent = nullptr);
    ~LinkedTextField() override;

    // Pushes new values in. Values that differ from the last ones and from each
    // other make the field separate; an input's text is replaced only where it
    // differs from the new value, and nothing is reported.
    // In linked mode the one input shows the first side's problem, or the first
    // problem of another side when it has none; it is read-only when any side is.
    void setProps(const Props& props);

    bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);
    // In a narrow pane the title stands above the inputs, left-aligned.
    void setTitleAbove(bool above);
    void setConfirmReplace(ConfirmReplace confirm) { _confirmReplace = std::move(confirm); }
    // What "?" explains: what the field changes and in which files.
    void setHelp(const QString& help);

    // The side an input of this field edits, and whether it is the one input
    // of linked mode; nothing for a widget that is not one of its inputs.
    struct InputSide {
        PlatformDataDescriptor descriptor;
        bool linked = false;
    };
    std::optional<InputSide> sideOf(const QWidget* input) const;
    // The visible inputs, the toggle and the help button, in keyboard order.
    std::vector<QWidget*> focusOrder() const;

signals:
    // Every change the user makes to an input's text, once, with the whole text:
    // linked is true for the one input of linked mode (the first side's
    // descriptor), false for an input of separate mode (descriptor of that input's side).
    void changed(const QString& text, bool linked, const lockstep::PlatformDataDescriptor& descriptor);

private:
    void toggle();
    void showMode();
    // Makes or drops inputs so that there is one per side.
    void matchSides(size_t count);
    bool sidesDiffer() const;
    void pushValues();
    void typedInLinked(const QString& text);

    QLabel* _title;
    QLabel* _titleAbove;
    QVBoxLayout* _inputs;
    std::vector<SingleTextField*> _fields;
    MutedIconButton* _toggle;
    HelpButton* _help;
    WarningMark* _multiple;
    ConfirmReplace _confirmReplace;
    std::optional<Props> _props;
    bool _expanded = false;
};

}  // namespace lockstep

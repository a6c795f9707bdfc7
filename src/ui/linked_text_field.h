#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "ui/platform_data_descriptor.h"

class QLabel;
class QVBoxLayout;

namespace lockstep {

class HelpButton;
class MutedIconButton;
class SingleTextField;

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

    explicit LinkedTextField(QWidget* parent = nullptr);
    ~LinkedTextField() override;

    // Pushes new values in. Values that differ from the last ones and from each
    // other make the field separate; an input's text is replaced only where it
    // differs from the new value, and nothing is reported.
    // In linked mode the one input shows the first side's problem, or the first
    // problem of another side when it has none; it is read-only when any side is.
    void setProps(const Props& props);

    bool isExpanded() const { return _expanded; }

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

    QLabel* _title;
    QVBoxLayout* _inputs;
    std::vector<SingleTextField*> _fields;
    MutedIconButton* _toggle;
    HelpButton* _help;
    std::optional<Props> _props;
    bool _expanded = false;
};

}  // namespace lockstep

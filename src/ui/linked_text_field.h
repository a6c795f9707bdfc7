#pragma once

#include <QWidget>
#include <optional>

#include "ui/platform_data_descriptor.h"

class QLabel;

namespace lockstep {

class HelpButton;
class MutedIconButton;
class SingleTextField;

// One setting that exists on two platforms, edited for both at once (linked:
// one input without label) or for each separately (expanded: one labelled input
// per side). The mode is derived once, from the first values given: separate when
// they differ. After that only the toggle changes it. Both inputs live as long as
// the field; in linked mode the second one is hidden but still takes its values.
//
// Row: title (1 share, right-aligned, centred against the inputs), 2-point gap,
// inputs (4 shares), toggle and help button (1 share).
//
// Accessible names: the linked input is the title; the separate inputs are the
// title followed by " (Android)" or " (iOS)"; the toggle is "Expand " or
// "Collapse " followed by the title, as its chevron shows.
class LinkedTextField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkedTextField)

public:
    struct Props {
        QString title;
        PlatformDataDescriptor android;
        PlatformDataDescriptor ios;
        QString androidProblem = {};  // why the Android value cannot be written; empty: it can
        QString iosProblem = {};      // the same for the iOS value
        QString androidReadOnly = {};  // why the Android value cannot be edited here; empty: it can
        QString iosReadOnly = {};      // the same for the iOS value
    };

    explicit LinkedTextField(QWidget* parent = nullptr);
    ~LinkedTextField() override;

    // Pushes new values in. The first call decides the mode (separate, too,
    // when a side cannot be edited, so that the other side can); later calls replace
    // an input's text only where it differs from the new value, and report nothing.
    // In linked mode the one input shows androidProblem, or iosProblem when androidProblem is empty.
    void setProps(const Props& props);

    bool isExpanded() const { return _expanded; }

signals:
    // Every change the user makes to an input's text, once, with the whole text:
    // linked is true for the one input of linked mode (the Android descriptor), false for
    // an input of separate mode (descriptor of that input's side).
    void changed(const QString& text, bool linked, const lockstep::PlatformDataDescriptor& descriptor);

private:
    void toggle();
    void showMode();

    QLabel* _title;
    SingleTextField* _androidField;
    SingleTextField* _iosField;
    MutedIconButton* _toggle;
    HelpButton* _help;
    std::optional<Props> _props;
    bool _expanded = false;
};

}  // namespace lockstep

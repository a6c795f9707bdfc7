#pragma once

#include <QLineEdit>
#include <optional>

#include "ui/platform_label.h"

namespace lockstep {

// The one-line input that every field of the settings form is made of. It
// shows a value given by its owner and reports only what the user does
// (QLineEdit::textEdited: typing, deleting, cutting, pasting, undoing): text set
// through setValue is never reported. Undo, redo and Escape are left to the
// form, which keeps one history of the whole project: the input's own undo
// would know only its own typing, and lose that at every rebuild. 11-point text, no clear button; read-only
// when its owner says so, and then drawn on the window's colour. An optional PlatformLabel is drawn inside the frame at
// the leading edge, before the text.
class FieldInput final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FieldInput)

public:
    explicit FieldInput(QWidget* parent = nullptr);
    ~FieldInput() override;

    // Replaces the text only when `value` differs from it, so that caret,
    // selection and undo history survive a rebuild with the text the user has
    // just typed. A replaced text drops the selection; the caret stays at its
    // place (within the new text) while the input has focus, else it goes to
    // the start, so that an input narrower than its text shows how it begins.
    // Leaving the input brings its start into view too.
    void setValue(const QString& value);

    void setLabel(const std::optional<PlatformLabel>& label);
    const std::optional<PlatformLabel>& label() const { return _label; }

    // Draws the frame in the problem colour while `marked`.
    void setMarked(bool marked);
    bool isMarked() const { return _marked; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateTextMargins();
    void showReadOnly();

    std::optional<PlatformLabel> _label;
    bool _marked = false;
};

}  // namespace lockstep

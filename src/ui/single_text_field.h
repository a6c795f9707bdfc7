#pragma once

#include <QWidget>
#include <optional>

#include "ui/platform_label.h"

class QLabel;

namespace lockstep {

class FieldInput;

// One input that shows a value handed to it by its owner and reports every
// change the user makes to the text, plus a short reason under it when the value
// cannot be written. The input is created once with the field; rebuilding the
// owner pushes new properties in through setProps, which never reports.
class SingleTextField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleTextField)

public:
    struct Props {
        QString value;
        std::optional<PlatformLabel> label;
        QString problem;  // empty: the value can be written
    };

    explicit SingleTextField(QWidget* parent = nullptr);
    ~SingleTextField() override;

    void setProps(const Props& props);
    // The parts of setProps, one at a time.
    void setValue(const QString& value);
    void setLabel(const std::optional<PlatformLabel>& label);
    // Shows `reason` in small text under the input and marks the input; the empty text clears both.
    void setProblem(const QString& reason);
    // Makes the input read-only while `reason` is not empty: the value is set
    // by something the user cannot edit here. The input then looks read-only
    // (the window's colour behind the text) and the reason stands under it.
    void setReadOnlyReason(const QString& reason);
    // A dimmed line under the input that says more about its value (where a
    // reference takes it from), with `toolTip` on hover; the empty text hides it.
    void setNote(const QString& note, const QString& toolTip = {});
    QString note() const;
    QString readOnlyReason() const { return _readOnlyReason; }

    QString text() const;
    QString problem() const;
    FieldInput* input() const { return _input; }

signals:
    // Every change of the text by the user, once, with the whole new text.
    void changed(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateProblemColor();

    FieldInput* _input;
    QLabel* _problem;
    QLabel* _note;
    QString _readOnlyReason;
};

}  // namespace lockstep

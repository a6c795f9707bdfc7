#pragma once

#include "platform.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace lockstep {

class FieldInput;

// A disclosure under a field ("Languages and store listings (7)") that opens
// to an input per value, its platform's mark and its caption drawn inside,
// with the reason a value cannot be written under its input. The inputs are
// kept across rebuilds while the same rows are shown, so typing in one is
// never interrupted; with no rows the list is hidden. It holds no project
// logic: its owner says what each row is and turns a change into an edit.
class DisclosedInputList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DisclosedInputList)

public:
    struct Row {
        SupportedPlatform platform = SupportedPlatform::android;
        QString key;      // a row with the same key is the same row, its input kept
        QString caption;  // drawn inside the input, after the platform's mark
        QString accessibleName;
        QString value;
        QString tip;
        QString problem;
        QString readOnly;
        bool operator==(const Row&) const = default;
    };

    // `toggleName` names the disclosure.
    explicit DisclosedInputList(const QString& toggleName, QWidget* parent = nullptr);

    // The disclosure's text, and the rows it opens to.
    void setRows(const QString& title, const std::vector<Row>& rows);
    const std::vector<Row>& rows() const { return _rows; }
    // In a narrow pane the field titles stand above the inputs: the rows
    // then take the whole width too.
    void setTitleAbove(bool above);
    bool isOpen() const;
    void setOpen(bool open);
    // The place in rows() of the row whose input `widget` is, if any.
    std::optional<size_t> rowOf(const QWidget* widget) const;
    // The disclosure, then the inputs while open.
    std::vector<QWidget*> focusOrder() const;

signals:
    // The user changed the value of the row at `index` of rows().
    void changed(size_t index, const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void updateProblemColor();
    void showOpen();

    std::vector<Row> _rows;
    QToolButton* _toggle;
    QWidget* _body;
    QVBoxLayout* _bodyLayout;
    QWidget* _titleSpace;
    std::vector<FieldInput*> _inputs;
    std::vector<QLabel*> _problems;
};

}  // namespace lockstep

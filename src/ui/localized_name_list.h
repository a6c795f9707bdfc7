#pragma once

#include "fs/access/localized_name_files.h"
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

// The app's name in each language and store listing the project keeps, under
// the name field: a disclosure ("Languages and store listings (7)") that opens
// to an input per name, its platform's mark and its locale drawn inside. The
// inputs are kept across rebuilds while the same names are shown, so typing in
// one is never interrupted; with no names the list is hidden.
class LocalizedNameList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalizedNameList)

public:
    struct Row {
        SupportedPlatform platform = SupportedPlatform::android;
        LocalizedNameKind kind = LocalizedNameKind::translation;
        QString locale;
        QString value;
        QString file;  // shown as the input's tooltip
        QString problem;
        QString readOnly;
        bool operator==(const Row&) const = default;
    };

    explicit LocalizedNameList(QWidget* parent = nullptr);

    void setRows(const std::vector<Row>& rows);
    const std::vector<Row>& rows() const { return _rows; }
    // In a narrow pane the field titles stand above the inputs: the names
    // then take the whole width too.
    void setTitleAbove(bool above);
    bool isOpen() const;
    void setOpen(bool open);
    // The row whose input `widget` is, if any.
    std::optional<Row> rowOf(const QWidget* widget) const;
    // The disclosure, then the inputs while open.
    std::vector<QWidget*> focusOrder() const;

signals:
    // The user changed the name of a row.
    void changed(const LocalizedNameList::Row& row, const QString& text);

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

#pragma once

#include <QStyledItemDelegate>

namespace lockstep {

// Draws a sidebar entry: its glyph, the title over a dimmed subtitle, and at
// the trailing edge a dot for unsaved edits or a warning mark for a failed
// save. An item without a subtitle (Home) is drawn as one line.
class SidebarDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarDelegate)

public:
    enum Role {
        subtitleRole = Qt::UserRole + 1,
        pendingRole,  // bool
        failedRole,   // bool
        validRole,    // bool: the entry shows the folder mark, not the error mark
    };

    explicit SidebarDelegate(QObject* parent = nullptr);
    ~SidebarDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace lockstep

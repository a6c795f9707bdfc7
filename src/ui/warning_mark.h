#pragma once

#include <QWidget>

namespace lockstep {

// An exclamation mark in a yellow RGB (255, 214, 10) circle, at the style's
// small icon size, with a tooltip and an accessible description that say
// what it marks. No action.
class WarningMark final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WarningMark)

public:
    explicit WarningMark(QWidget* parent = nullptr);
    ~WarningMark() override;

    QSize sizeHint() const override;
    // What the mark is called and what it means: its accessible name, and its
    // description, which is also the tooltip.
    void setDescription(const QString& name, const QString& description);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lockstep

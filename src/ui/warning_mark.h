#pragma once

#include <QWidget>

namespace lockstep {

// An exclamation mark in a yellow RGB (255, 214, 10) circle, at the style's
// small icon size. No properties, no tooltip, no action.
class WarningMark final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WarningMark)

public:
    explicit WarningMark(QWidget* parent = nullptr);
    ~WarningMark() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lockstep

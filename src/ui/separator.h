#pragma once

#include <QWidget>

namespace lockstep {

// A horizontal rule across the full width, 1 point high, in RGB (57, 55, 60)
// in both appearances. It has no properties; every separator looks the same.
class Separator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Separator)

public:
    explicit Separator(QWidget* parent = nullptr);
    ~Separator() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lockstep

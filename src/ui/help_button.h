#pragma once

#include <QAbstractButton>

namespace lockstep {

// The round help button beside a field, 20 x 20 points, marked with a question
// mark. It has no action of its own; its accessible name is "Help".
class HelpButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpButton)

public:
    explicit HelpButton(QWidget* parent = nullptr);
    ~HelpButton() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lockstep

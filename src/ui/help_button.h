#pragma once

#include <QAbstractButton>

namespace lockstep {

// The round help button beside a field, 20 x 20 points, marked with a question
// mark. Pressed (by mouse, or Space while it has focus), it opens a short
// explanation of the field: what it changes and in which files. The
// explanation is also its accessible description; its tooltip says what
// pressing it does.
class HelpButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpButton)

public:
    explicit HelpButton(QWidget* parent = nullptr);
    ~HelpButton() override;

    QSize sizeHint() const override;
    void setHelp(const QString& title, const QString& text);
    QString helpText() const { return _text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void explain();

    QString _title;
    QString _text;
};

}  // namespace lockstep

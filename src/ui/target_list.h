#pragma once

#include "platform.h"

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lockstep {

// The targets an Apple app embeds (app extensions, widgets, watch apps, App
// Clips), one small line each under a caption per platform: name, id,
// version and build; a line out of step with the app carries a warning mark
// and says what differs. One button brings them all in step. It shows the
// lines it is given and nothing else; with none it is hidden.
class TargetList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TargetList)

public:
    struct Line {
        SupportedPlatform platform = SupportedPlatform::ios;
        QString text;   // "Widget  com.example.app.Widget  1.0 (1)"
        QString drift;  // what is out of step; empty when in step
        bool operator==(const Line&) const = default;
    };

    explicit TargetList(QWidget* parent = nullptr);

    void setLines(const std::vector<Line>& lines);
    const std::vector<Line>& lines() const { return _lines; }

signals:
    // The user asked for every target to take the app's version and build.
    void bringInStepRequested();

private:
    std::vector<Line> _lines;
    QVBoxLayout* _rows;
    QPushButton* _bringInStep;
};

}  // namespace lockstep

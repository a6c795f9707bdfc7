#pragma once

#include "platform.h"

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;

namespace lockstep {

// A compact read-only list of the app's flavours and build configurations
// with the ids they build with ("beta: com.example.app.beta"), one group per
// platform, each under a small caption. It shows the lines it is given and
// nothing else; with none it is hidden.
class FlavourList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlavourList)

public:
    struct Line {
        SupportedPlatform platform = SupportedPlatform::android;
        QString text;
        bool operator==(const Line&) const = default;
    };

    explicit FlavourList(QWidget* parent = nullptr);

    void setLines(const std::vector<Line>& lines);
    const std::vector<Line>& lines() const { return _lines; }

private:
    std::vector<Line> _lines;
    QLabel* _android;
    QLabel* _ios;
};

}  // namespace lockstep

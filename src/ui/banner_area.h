#pragma once

#include "ui/appearance.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace lockstep {

// The one place under a pane's header where messages show: one row per
// message, its text wrapping to the width of the pane, coloured by its kind,
// with the buttons of the actions it offers. Rows are made again only when
// the messages change, so a keystroke that leaves them as they were costs a
// comparison.
class BannerArea final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BannerArea)

public:
    struct Action {
        QString text;
        QString name;  // the button's object name
        QString toolTip = {};
        std::function<void()> run = {};
        bool operator==(const Action& other) const
        {
            return text == other.text && name == other.name && toolTip == other.toolTip;
        }
    };
    struct Message {
        MessageKind kind = MessageKind::info;
        QString text;
        QString name;      // the row's object name
        QString textName;  // the text's object name
        std::vector<Action> actions = {};
        bool operator==(const Message&) const = default;
    };

    explicit BannerArea(QWidget* parent = nullptr);
    ~BannerArea() override;

    void setMessages(std::vector<Message> messages);
    const std::vector<Message>& messages() const { return _messages; }
    // Counts the times the rows were made again.
    int generation() const { return _generation; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintRows();

    QVBoxLayout* _rows;
    std::vector<Message> _messages;
    int _generation = 0;
};

}  // namespace lockstep

/*
 * Builds the banner rows and keeps their colours current. setMessages compares the new messages
 * with the held ones: when they are equal (actions compare by text, name and tip, never by
 * callback) only the callbacks are taken over, otherwise every row widget is deleted and made
 * again and the generation count rises. Each row stores its kind as a property, so paintRows can
 * find its colours from the widget alone; it runs after each rebuild and on each palette change. A
 * button finds its callback at click time by row index and action name, so swapped callbacks take
 * effect without new buttons.
 */
#include "ui/banner_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lockstep {

namespace {

// Gives each row its accessible name and description; a kind outside the three falls out of the
// switch to an empty string.
QString kindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::info: return QStringLiteral("Information");
    case MessageKind::warning: return QStringLiteral("Warning");
    case MessageKind::error: return QStringLiteral("Error");
    }
    return {};
}

}  // namespace

BannerArea::BannerArea(QWidget* parent) : QWidget(parent), _rows(new QVBoxLayout(this))
{
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(4);
    hide();
}

BannerArea::~BannerArea() = default;

void BannerArea::setMessages(std::vector<Message> messages)
{
    // Actions compare by their text and names: a callback made again for the
    // same message is the same action.
    if (messages == _messages) {
        // Equal vectors have equal sizes, so indexing both by i stays in range; every other field
        // already matches, so only the callbacks need copying for a click to run the newest one.
        for (size_t i = 0; i < messages.size(); ++i)
            _messages[i].actions = messages[i].actions;
        return;
    }
    _messages = std::move(messages);
    ++_generation;
    // The row widget is deleted along with its children (text and buttons), then the layout item
    // that held it.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (size_t i = 0; i < _messages.size(); ++i) {
        const Message& message = _messages[i];
        auto* row = new QFrame(this);
        row->setObjectName(message.name);
        // Kept as an int, e.g. warning gives 1, so paintRows can recover the kind without the
        // message list.
        row->setProperty("kind", static_cast<int>(message.kind));
        row->setFrameShape(QFrame::Box);
        row->setFrameShadow(QFrame::Plain);
        row->setAutoFillBackground(true);
        row->setAccessibleName(kindName(message.kind));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 6, 6, 6);
        auto* text = new QLabel(message.text, row);
        text->setObjectName(message.textName);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setFocusPolicy(Qt::NoFocus);
        // Its height follows the width it gets: a wrapped text's own size hint
        // is narrow and tall.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        text->setSizePolicy(policy);
        // A floor of 120 pixels so the buttons beside the text cannot squeeze it to nothing.
        text->setMinimumWidth(120);
        text->setAccessibleDescription(kindName(message.kind));
        layout->addWidget(text, 1);
        for (const Action& action : message.actions) {
            auto* button = new QPushButton(action.text, row);
            button->setObjectName(action.name);
            button->setToolTip(action.toolTip);
            layout->addWidget(button, 0, Qt::AlignVCenter);
            // Captures the index and the action's name rather than the action: setMessages may
            // swap callbacks without making new buttons, and this lookup picks up the current one.
            // After a rebuild with fewer rows, the index can point past the end, which the guard
            // below catches.
            connect(button, &QPushButton::clicked, this, [this, i, name = action.name] {
                // The action as last given for this row.
                if (i >= _messages.size())
                    return;
                for (const Action& current : _messages[i].actions) {
                    if (current.name == name && current.run) {
                        // A copy: the action may give the area new rows, this one among them.
                        const std::function<void()> run = current.run;
                        run();
                        return;
                    }
                }
            });
        }
        _rows->addWidget(row);
    }
    // New rows have no colours until painted here; no palette change will come for them.
    paintRows();
    // An empty list hides the whole area, as it starts.
    setVisible(!_messages.empty());
}

void BannerArea::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A switch between light and dark recolours every row from the area's new palette.
    if (event->type() == QEvent::PaletteChange)
        paintRows();
}

void BannerArea::paintRows()
{
    for (int i = 0; i < _rows->count(); ++i) {
        auto* row = qobject_cast<QFrame*>(_rows->itemAt(i)->widget());
        // Skips any layout item that is not a row frame.
        if (!row)
            continue;
        const MessageColours colours =
            messageColours(palette(), static_cast<MessageKind>(row->property("kind").toInt()));
        QPalette rowPalette = palette();
        // Window fills the auto-filled background; a plain box frame is drawn in WindowText, so
        // that role carries the border colour.
        rowPalette.setColor(QPalette::Window, colours.background);
        rowPalette.setColor(QPalette::WindowText, colours.border);
        row->setPalette(rowPalette);
        // Labels get their own text colour: otherwise they would inherit the row's WindowText,
        // which is the border colour.
        for (QLabel* label : row->findChildren<QLabel*>()) {
            QPalette textPalette = label->palette();
            textPalette.setColor(QPalette::WindowText, colours.text);
            label->setPalette(textPalette);
        }
    }
}

}  // namespace lockstep

/*
 * Builds the list of embedded targets from the lines that setLines receives. Each call with new
 * lines deletes every row, then rebuilds the captions, the target lines and the warning marks from
 * scratch. It shows the step button only when some line has drift, and the whole widget only when
 * there is at least one line. The button's click is forwarded as bringInStepRequested, and the
 * widget starts hidden until lines arrive.
 */
#include "ui/target_list.h"

#include "ui/appearance.h"
#include "ui/warning_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string_view>

namespace lockstep {

namespace {

QString text(std::string_view view)
{
    // The size is passed explicitly, so a view that is not null-terminated converts without
    // reading past its end.
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

QLabel* smallLabel(const QString& text)
{
    auto* label = new QLabel(text);
    useNoteStyle(label);
    return label;
}

}  // namespace

TargetList::TargetList(QWidget* parent)
    : QWidget(parent)
    , _rows(new QVBoxLayout)
    , _bringInStep(new QPushButton(QStringLiteral("Bring Targets in Step")))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 6, 16, 0);
    layout->setSpacing(4);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(2);
    layout->addLayout(_rows);
    _bringInStep->setObjectName(QStringLiteral("bringTargetsInStep"));
    _bringInStep->setToolTip(
        QStringLiteral("Give every embedded target the app's version and build number, where it keeps its own"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 2, 0, 0);
    buttonRow->addWidget(_bringInStep);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    connect(_bringInStep, &QPushButton::clicked, this, &TargetList::bringInStepRequested);
    hide();
}

void TargetList::setLines(const std::vector<Line>& lines)
{
    // Equal lines leave the rows alone, so an owner that pushes the same lines on every rebuild
    // does not destroy and recreate the widgets.
    if (lines == _lines)
        return;
    _lines = lines;
    // Each target row is an inner QHBoxLayout, so its mark and label are deleted from inside it
    // before the layout item itself. Caption items hold a bare widget, which is deleted through
    // item->widget().
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    // Starts empty, so the first line always opens a caption. Later lines open one only when the
    // platform changes, so lines must come grouped by platform or a platform gets two captions.
    std::optional<SupportedPlatform> group;
    for (size_t i = 0; i < _lines.size(); ++i) {
        const Line& line = _lines[i];
        if (group != line.platform) {
            group = line.platform;
            QLabel* caption =
                smallLabel(text(platformFacts(line.platform).title) + QStringLiteral(" embedded targets"));
            caption->setObjectName(text(platformName(line.platform)) + QStringLiteral("Targets"));
            _rows->addWidget(caption);
        }
        auto* row = new QHBoxLayout;
        row->setContentsMargins(16, 0, 0, 0);
        row->setSpacing(6);
        QLabel* label = smallLabel(line.drift.isEmpty() ? line.text : line.text + QStringLiteral(": ") + line.drift);
        // Object names follow the line's index across all platforms: the third line is target2 and
        // its mark targetMark2.
        label->setObjectName(QStringLiteral("target%1").arg(i));
        if (!line.drift.isEmpty()) {
            auto* mark = new WarningMark;
            mark->setObjectName(QStringLiteral("targetMark%1").arg(i));
            mark->setDescription(QStringLiteral("Out of step"), line.drift);
            row->addWidget(mark, 0, Qt::AlignTop);
        }
        row->addWidget(label, 1);
        _rows->addLayout(row);
    }
    const bool drifted =
        std::any_of(_lines.begin(), _lines.end(), [](const Line& line) { return !line.drift.isEmpty(); });
    _bringInStep->setVisible(drifted);
    setVisible(!_lines.empty());
}

}  // namespace lockstep

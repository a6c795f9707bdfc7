/*
 * Fills two note-styled labels, one per platform, from a flat list of lines. setLines returns
 * early on an equal list; otherwise each label gets its caption, a newline, then its platform's
 * lines, each indented by four spaces, and is hidden when it has none. The whole widget is hidden
 * when the list is empty.
 */
#include "ui/flavour_list.h"

#include "ui/appearance.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace lockstep {

namespace {

// Adds a hidden note label to `layout`; setLines shows it once its platform has lines.
QLabel* group(QVBoxLayout* layout, const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    useNoteStyle(label);
    label->hide();
    layout->addWidget(label);
    return label;
}

}  // namespace

FlavourList::FlavourList(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 6, 16, 0);
    layout->setSpacing(4);
    _android = group(layout, QStringLiteral("androidFlavours"));
    _ios = group(layout, QStringLiteral("iosConfigurations"));
    hide();
}

void FlavourList::setLines(const std::vector<Line>& lines)
{
    if (lines == _lines)
        return;
    _lines = lines;
    // For lines android "beta", iOS "Debug", android "prod", the Android label gets the caption
    // then "beta" and "prod" in that order, and the iOS label the caption then "Debug"; a label
    // whose platform has no lines still gets its caption text set but stays hidden.
    const auto fill = [&](QLabel* label, SupportedPlatform platform, const QString& caption) {
        QStringList texts;
        for (const Line& line : _lines) {
            if (line.platform == platform)
                texts << QStringLiteral("    ") + line.text;
        }
        label->setText(caption + QLatin1Char('\n') + texts.join(QLatin1Char('\n')));
        label->setVisible(!texts.isEmpty());
    };
    fill(_android, SupportedPlatform::android, QStringLiteral("Android flavours and build types"));
    fill(_ios, SupportedPlatform::ios, QStringLiteral("iOS build configurations"));
    setVisible(!_lines.empty());
}

}  // namespace lockstep

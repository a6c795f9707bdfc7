/*
 * Builds a collapsible grid for choosing the parts of an adaptive icon: a background colour field,
 * plus rows of image buttons for the background, foreground, monochrome, dark and tinted variants.
 * Every user change is reported through variantChosen, with the variant and a colour string, a
 * file path, or nullopt to clear it. setChoices writes the current choices back into the widgets
 * without emitting anything. File choice goes through a replaceable picker, which setFilePicker
 * swaps.
 */
#include "ui/icon_variant_choosers.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "fs/access/adaptive_icon_xml.h"
#include "ui/app_icons_section.h"
#include "ui/appearance.h"

namespace lockstep {

// By default, files are chosen with pickFileWithDialog.
IconVariantChoosers::IconVariantChoosers(QWidget* parent)
    : QWidget(parent)
    , _picker(&pickFileWithDialog)
    , _disclosure(new QToolButton(this))
    , _body(new QWidget(this))
    , _backgroundColor(new QLineEdit(_body))
{
    _disclosure->setObjectName(QStringLiteral("variantsDisclosure"));
    _disclosure->setText(QStringLiteral("Variants"));
    _disclosure->setAccessibleName(QStringLiteral("Icon variants"));
    _disclosure->setToolTip(QStringLiteral("Adaptive background and foreground, themed, dark and tinted icons"));
    _disclosure->setCheckable(true);
    _disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A right arrow means closed, and the toggle handler switches it to a down arrow when the body
    // opens.
    _disclosure->setArrowType(Qt::RightArrow);
    _disclosure->setAutoRaise(true);
    _disclosure->setFocusPolicy(Qt::StrongFocus);

    auto* grid = new QGridLayout(_body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto* backgroundCaption = new QLabel(QStringLiteral("Background"), _body);
    backgroundCaption->setFont(textFont(backgroundCaption->font()));
    grid->addWidget(backgroundCaption, 0, 0, Qt::AlignRight);
    _backgroundColor->setObjectName(QStringLiteral("backgroundColor"));
    _backgroundColor->setAccessibleName(QStringLiteral("Adaptive background colour"));
    _backgroundColor->setPlaceholderText(QStringLiteral("#RRGGBB"));
    // Nine characters fit a '#' and eight hex digits; the pattern allows every partial entry, so
    // typing is never blocked halfway.
    _backgroundColor->setMaxLength(9);
    _backgroundColor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("#?[0-9A-Fa-f]{0,8}")), _backgroundColor));
    // The width fits the longest accepted form, plus a margin for the frame.
    _backgroundColor->setFixedWidth(_backgroundColor->fontMetrics().horizontalAdvance(QStringLiteral("#AARRGGBB")) +
                                    16);
    grid->addWidget(_backgroundColor, 0, 1);
    // The background image row has no caption of its own; it sits under the "Background" label of
    // the colour row above.
    _backgroundImage = addRow(grid, 1, QString(), IconVariant::background, QStringLiteral("Adaptive background image"));
    _foreground = addRow(grid, 2, QStringLiteral("Foreground"), IconVariant::foreground,
                         QStringLiteral("Adaptive foreground image"));
    _monochrome =
        addRow(grid, 3, QStringLiteral("Themed"), IconVariant::monochrome, QStringLiteral("Monochrome image"));
    _dark = addRow(grid, 4, QStringLiteral("Dark"), IconVariant::dark, QStringLiteral("Dark image"));
    _tinted = addRow(grid, 5, QStringLiteral("Tinted"), IconVariant::tinted, QStringLiteral("Tinted image"));
    // The body stays hidden until the disclosure is checked.
    _body->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(_disclosure, 0, Qt::AlignLeft);
    layout->addWidget(_body);

    connect(_disclosure, &QToolButton::toggled, this, [this](bool open) {
        _disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        _body->setVisible(open);
    });
    // A colour is taken once it is whole; an emptied input takes it back.
    connect(_backgroundColor, &QLineEdit::textEdited, this, [this](const QString& typed) {
        QString text = typed.trimmed();
        if (text.isEmpty()) {
            emit variantChosen(IconVariant::background, std::nullopt);
            return;
        }
        if (!text.startsWith(QLatin1Char('#')))
            text.prepend(QLatin1Char('#'));
        // For example, typing "ff8800" becomes "#ff8800", seven characters that parse, and
        // "#FF8800" is sent; "#ff88" is five characters, so nothing is sent and the previous
        // choice stands.
        if ((text.size() == 7 || text.size() == 9) && parseColor(text.toStdString()))
            emit variantChosen(IconVariant::background, text.toUpper().toStdString());
    });
}

IconVariantChoosers::~IconVariantChoosers() = default;

IconVariantChoosers::Row IconVariantChoosers::addRow(QGridLayout* grid, int line, const QString& caption,
                                                     IconVariant variant, const QString& what)
{
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, _body);
        label->setFont(textFont(label->font()));
        grid->addWidget(label, line, 0, Qt::AlignRight);
    }
    Row row{new QPushButton(_body), new QPushButton(QStringLiteral("Clear"), _body)};
    // The names come from the first word of `what`, so "Monochrome image" gives
    // "chooseMonochrome"; the two overrides below replace the "Adaptive" prefix that the
    // background and foreground rows would otherwise get.
    row.choose->setObjectName(QStringLiteral("choose") + what.section(QLatin1Char(' '), 0, 0));
    row.clear->setObjectName(QStringLiteral("clear") + what.section(QLatin1Char(' '), 0, 0));
    if (variant == IconVariant::foreground) {
        row.choose->setObjectName(QStringLiteral("chooseForeground"));
        row.clear->setObjectName(QStringLiteral("clearForeground"));
    }
    if (variant == IconVariant::background) {
        row.choose->setObjectName(QStringLiteral("chooseBackground"));
        row.clear->setObjectName(QStringLiteral("clearBackground"));
    }
    row.choose->setAccessibleName(what);
    row.clear->setAccessibleName(QStringLiteral("Clear ") + what.toLower());
    // Each row starts in the empty state: a generic label and a hidden Clear button.
    showChoice(row, std::nullopt);
    grid->addWidget(row.choose, line, 1);
    grid->addWidget(row.clear, line, 2);
    // Each lambda captures its own variant, so every row reports only its own part.
    connect(row.choose, &QPushButton::clicked, this, [this, variant] { pick(variant); });
    connect(row.clear, &QPushButton::clicked, this, [this, variant] { emit variantChosen(variant, std::nullopt); });
    return row;
}

void IconVariantChoosers::showChoice(const Row& row, const std::optional<std::string>& file)
{
    // The button shows only the file name, while the tooltip holds the full path, and Clear is
    // visible only while a file is chosen.
    row.choose->setText(file ? QString::fromStdString(std::filesystem::path(*file).filename().string())
                             : QStringLiteral("Image…"));
    row.choose->setToolTip(file ? QString::fromStdString(*file) : QString());
    row.clear->setVisible(file.has_value());
}

void IconVariantChoosers::setChoices(const IconVariantChoices& choices)
{
    // The background holds either a colour or a file path: one that parses as a colour fills the
    // colour field and leaves the image row empty, and anything else does the reverse.
    const bool colour = choices.background && parseColor(*choices.background);
    showChoice(_backgroundImage, colour ? std::nullopt : choices.background);
    // Skipping the field while it has focus keeps the user's partial typing from being
    // overwritten.
    if (!_backgroundColor->hasFocus())
        _backgroundColor->setText(colour ? QString::fromStdString(*choices.background) : QString());
    showChoice(_foreground, choices.foreground);
    showChoice(_monochrome, choices.monochrome);
    showChoice(_dark, choices.dark);
    showChoice(_tinted, choices.tinted);
}

void IconVariantChoosers::setFilePicker(ImageFilePicker picker)
{
    _picker = std::move(picker);
}

void IconVariantChoosers::pick(IconVariant variant)
{
    // The picker is given the window as parent and the image filter; a cancelled pick returns
    // nothing, and nothing is sent.
    if (const auto file = _picker(window(), AppIconsSection::imageNameFilter()))
        emit variantChosen(variant, file->string());
}

}  // namespace lockstep

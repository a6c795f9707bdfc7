#include "ui/app_icons_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/appearance.h"
#include "ui/glyph_view.h"
#include "ui/icon_frame.h"
#include "ui/icon_image_cache.h"

namespace lockstep {
namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(textFont(label->font()));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A share of the row: its width comes from the stretch factor alone.
QWidget* share(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return widget;
}

QWidget* markAndFrame(Glyph mark, IconFrame* frame, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new GlyphView(mark, 16, row), 0, Qt::AlignVCenter);
    layout->addWidget(frame);
    return row;
}

}  // namespace

AppIconsSection::AppIconsSection(IconImageCache& cache, QWidget* parent)
    : QWidget(parent),
      _cache(cache),
      _picker(&pickFileWithDialog),
      _ios(new IconFrame(this)),
      _android(new IconFrame(this)),
      _preview(new IconFrame(this)),
      _choose(new QPushButton(QStringLiteral("Choose"), this))
{
    _ios->setObjectName(QStringLiteral("iosIcon"));
    _android->setObjectName(QStringLiteral("androidIcon"));
    _preview->setObjectName(QStringLiteral("previewIcon"));
    _choose->setObjectName(QStringLiteral("choose"));
    _ios->setAccessibleName(QStringLiteral("iOS icon"));
    _android->setAccessibleName(QStringLiteral("Android icon"));
    _preview->setAccessibleName(QStringLiteral("Preview"));
    _choose->setAccessibleName(QStringLiteral("Choose"));

    QWidget* title = share(this);
    auto* titleLayout = new QVBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* icons = caption(QStringLiteral("Icons"), title);
    icons->setObjectName(QStringLiteral("title"));
    icons->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLayout->addWidget(icons);

    QWidget* current = share(this);
    auto* currentLayout = new QVBoxLayout(current);
    currentLayout->setContentsMargins(0, 0, 0, 0);
    currentLayout->setSpacing(8);
    currentLayout->addWidget(markAndFrame(Glyph::appleFruit, _ios, current), 0, Qt::AlignHCenter);
    currentLayout->addWidget(markAndFrame(Glyph::androidRobot, _android, current), 0, Qt::AlignHCenter);

    QWidget* replacement = share(this);
    auto* replacementLayout = new QHBoxLayout(replacement);
    replacementLayout->setContentsMargins(0, 0, 0, 0);
    replacementLayout->setSpacing(8);
    auto* frameAndButton = new QWidget(replacement);
    auto* frameAndButtonLayout = new QVBoxLayout(frameAndButton);
    frameAndButtonLayout->setContentsMargins(0, 0, 0, 0);
    frameAndButtonLayout->setSpacing(8);
    frameAndButtonLayout->addWidget(_preview, 0, Qt::AlignHCenter);
    frameAndButtonLayout->addWidget(_choose, 0, Qt::AlignHCenter);
    replacementLayout->addStretch(1);
    replacementLayout->addWidget(caption(QStringLiteral("Preview"), replacement), 0, Qt::AlignVCenter);
    replacementLayout->addWidget(frameAndButton, 0, Qt::AlignVCenter);
    replacementLayout->addStretch(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(title, 1);
    row->addWidget(current, 2);
    row->addWidget(replacement, 3);

    connect(_choose, &QPushButton::clicked, this, &AppIconsSection::choose);
    connect(&_cache, &IconImageCache::imageReady, this, &AppIconsSection::showImages);
}

AppIconsSection::~AppIconsSection() = default;

void AppIconsSection::setProps(const Props& props)
{
    _props = props;
    showImages();
}

void AppIconsSection::setFilePicker(ImageFilePicker picker)
{
    _picker = std::move(picker);
}

QString AppIconsSection::imageNameFilter()
{
    return QStringLiteral("Images (*.bmp *.gif *.jpeg *.jpg *.png)");
}

void AppIconsSection::choose()
{
    if (const auto file = _picker(window(), imageNameFilter()))
        emit iconChosen(*file);
}

void AppIconsSection::showImages()
{
    const auto imageOf = [this](const std::optional<std::filesystem::path>& file) {
        return file ? _cache.image(*file) : QImage();
    };
    _ios->setImage(imageOf(_props.iosIcon));
    _android->setImage(imageOf(_props.androidIcon));
    _preview->setImage(imageOf(_props.previewIcon));
}

}  // namespace lockstep

#include "ui/icon_preview_renderer.h"

#include <QMetaObject>
#include <QPointer>

#include "fs/icons/adaptive_icon_preview.h"
#include "fs/icons/image.h"

namespace lockstep {

IconPreviewRenderer::IconPreviewRenderer(QObject* parent) : QObject(parent)
{
    _workers.setMaxThreadCount(1);
}

IconPreviewRenderer::~IconPreviewRenderer()
{
    _workers.clear();
    _workers.waitForDone();
}

QImage IconPreviewRenderer::toQImage(const Image& image)
{
    const Image rgba = toRgba(image);
    QImage out(rgba.width(), rgba.height(), QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y)
        std::copy_n(rgba.pixel(0, y), static_cast<size_t>(rgba.width()) * 4, out.scanLine(y));
    return out;
}

QImage IconPreviewRenderer::currentAdaptiveIcon(const std::filesystem::path& projectDir,
                                                const std::shared_ptr<const AndroidIconResolution>& android, int side,
                                                LauncherMask mask, bool themed)
{
    if (!android || !android->icon || !android->icon->adaptive)
        return {};
    // A resolution is made once per load of the project: its address stands
    // for what it resolved while it lives, and a drawing of one that is gone
    // is not taken for a new one at the same address.
    const QString key = QStringLiteral("current:%1:%2:%3:%4")
                            .arg(reinterpret_cast<quintptr>(android.get()), 0, 16)
                            .arg(side)
                            .arg(int(mask))
                            .arg(themed);
    if (const auto owner = _owners.constFind(key); owner != _owners.constEnd() && owner->lock() != android)
        _images.remove(key);
    _owners.insert(key, android);
    return image(key, [projectDir, android, side, mask, themed] {
        return composeAdaptiveIcon(projectDir, *android->icon->adaptive, side, mask, themed);
    });
}

QImage IconPreviewRenderer::image(const QString& key, std::function<std::optional<Image>()> draw)
{
    if (const auto found = _images.constFind(key); found != _images.constEnd())
        return found->value_or(QImage());
    _images.insert(key, std::nullopt);
    QPointer<IconPreviewRenderer> self(this);
    _workers.start([self, key, draw = std::move(draw)] {
        QImage result;
        try {
            if (std::optional<Image> drawn = draw())
                result = toQImage(*drawn);
        } catch (...) {
            // Nothing to show: the frame stays empty, as for an image that cannot be decoded.
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, key, result] {
                if (!self)
                    return;
                self->_images.insert(key, result);
                emit self->rendered(key);
            },
            Qt::QueuedConnection);
    });
    return {};
}

}  // namespace lockstep

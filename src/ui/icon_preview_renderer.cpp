#include "ui/icon_preview_renderer.h"

#include <QMetaObject>
#include <QPointer>

#include "fs/icons/image.h"
#include "fs/icons/image_ops.h"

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

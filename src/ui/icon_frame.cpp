/*
 * Shows an image centred in a fixed square frame, shrunk to fit when it is larger, with a
 * one-pixel outline drawn over it. setImage ignores an image with the same cacheKey and otherwise
 * drops the scaled copy. paintEvent rescales only when the target's size in device pixels differs
 * from that copy.
 */
#include "ui/icon_frame.h"

#include <QPainter>

#include "ui/appearance.h"

namespace lockstep {

IconFrame::IconFrame(QWidget* parent, int frameSide) : QWidget(parent), _side(frameSide)
{
    setFixedSize(_side, _side);
}

IconFrame::~IconFrame() = default;

void IconFrame::setImage(const QImage& image)
{
    if (image.cacheKey() == _image.cacheKey())
        return;
    _image = image;
    _scaled = {};
    update();
}

QRect IconFrame::imageRect() const
{
    if (_image.isNull())
        return {};
    QSize size = _image.size();
    if (size.width() > _side || size.height() > _side)
        size = size.scaled(_side, _side, Qt::KeepAspectRatio);
    // For example, a 128 x 64 image in a 64 frame is scaled to 64 x 32 and placed at (0, 16).
    return {QPoint((_side - size.width()) / 2, (_side - size.height()) / 2), size};
}

void IconFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!_image.isNull()) {
        const QRect target = imageRect();
        const qreal ratio = devicePixelRatioF();
        // At a ratio of 2, a 64 x 32 target needs 128 x 64 pixels; when that equals the image's
        // own size, the image is used without scaling.
        const QSize pixels = (QSizeF(target.size()) * ratio).toSize();
        if (_scaled.size() != pixels)
            _scaled = pixels == _image.size() ? _image
                                              : _image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(target, _scaled);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outlineColor(palette()), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel line exactly on the widget's edge pixels instead of
    // blurring it across two.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace lockstep

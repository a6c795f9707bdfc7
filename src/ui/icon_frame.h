#pragma once

#include <QImage>
#include <QWidget>

namespace lockstep {

// A 64 x 64 point frame with a thin muted outline, drawn whether or not it
// holds an image. An image larger than the frame is scaled down to fit, keeping
// its proportions; a smaller one is shown at its own size; either is centred.
class IconFrame final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconFrame)

public:
    static constexpr int side = 64;

    explicit IconFrame(QWidget* parent = nullptr, int frameSide = side);
    ~IconFrame() override;

    // A null image leaves the frame empty.
    void setImage(const QImage& image);
    const QImage& image() const { return _image; }

    // Where the image is drawn, in the frame's coordinates; empty without an image.
    QRect imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _side = side;
    QImage _image;
    // The image scaled for the device pixels of the last paint.
    QImage _scaled;
};

}  // namespace lockstep

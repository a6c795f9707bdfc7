#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "fs/icons/image_ops.h"
#include "fs/icons/launcher_icon_resolution.h"

namespace lockstep {

// Draws launcher icon previews (adaptive icons under their masks, themed and
// tinted variants) on a worker thread of its own: the drawing reads and
// decodes files, which the thread serving the user never does. Results are
// kept by key; `rendered` tells when one has arrived.
class IconPreviewRenderer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconPreviewRenderer)

public:
    explicit IconPreviewRenderer(QObject* parent = nullptr);
    // Waits for drawings in flight; their results are dropped.
    ~IconPreviewRenderer() override;

    // The drawing kept under `key`; a null image while it is being drawn or
    // when there is nothing to draw. `draw` runs on the worker the first time
    // a key is asked for.
    QImage image(const QString& key, std::function<std::optional<Image>()> draw);

    // The project's adaptive icon as a launcher shows it under `mask` (its
    // themed variant when `themed`), side x side pixels: the one drawing of a
    // current adaptive icon that the form and the review share. A null image
    // while drawing, and when the resolution has no adaptive icon.
    QImage currentAdaptiveIcon(const std::filesystem::path& projectDir,
                               const std::shared_ptr<const AndroidIconResolution>& android, int side, LauncherMask mask,
                               bool themed = false);

    static QImage toQImage(const Image& image);

signals:
    void rendered(const QString& key);

private:
    QHash<QString, std::optional<QImage>> _images;  // absent while drawing
    QHash<QString, std::weak_ptr<const AndroidIconResolution>> _owners;  // of the current icons' drawings
    QThreadPool _workers;
};

}  // namespace lockstep

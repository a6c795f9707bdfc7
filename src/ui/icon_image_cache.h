#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <filesystem>
#include <optional>

namespace lockstep {

// Decoded icon images of the views, keyed by file path together with the file's
// size and modification time: asking again for an unchanged file costs one
// metadata look-up, and a file rewritten on disk (by a save that regenerated the
// icons) is decoded anew. Decoding runs on the cache's own worker thread, never
// on the caller's; imageReady tells when an image has arrived. Of an icon file
// that holds several sizes, the largest image is the one kept.
class IconImageCache final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconImageCache)

public:
    // Images are kept at most this many pixels on their longer side: enough for a
    // 64-point frame at three device pixels per point. Smaller images are kept as they are.
    static constexpr int keptSide = 256;

    explicit IconImageCache(QObject* parent = nullptr);
    // Waits for decodes in flight; their results are dropped.
    ~IconImageCache() override;

    // The image of `file` as the file is now. A null image while it is being
    // decoded (imageReady follows), and when the file is missing or cannot be
    // decoded as an image (nothing follows).
    QImage image(const std::filesystem::path& file);

    // Forgets `file`: the next request decodes it again.
    void drop(const std::filesystem::path& file);

signals:
    void imageReady(const QString& file);

private:
    struct Entry {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        std::optional<QImage> image;  // absent while decoding
    };

    QHash<QString, Entry> _entries;
    QThreadPool _workers;
};

}  // namespace lockstep

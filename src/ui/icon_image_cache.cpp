/*
 * Caches decoded images by path, checking the file's size and modification time on each request,
 * and decodes on one worker thread when the entry is missing or out of date. image stores a
 * placeholder before it queues the decode; the worker posts its result back to the cache's thread,
 * where it is kept only if the entry still matches the request and holds no image yet. drop
 * removes an entry so that the next request decodes again.
 */
#include "ui/icon_image_cache.h"

#include <QFileInfo>
#include <QImageReader>
#include <system_error>

namespace lockstep {
namespace {

// Larger images are refused before decoding: no launcher icon comes near this.
constexpr int maximumSide = 16384;

QImage decode(const QString& file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    // An icon file holds one image per size, the smallest often first: the largest is shown.
    if (reader.format() == "ico" && reader.imageCount() > 1) {
        int largest = 0;
        int side = 0;
        // The scan stops at the first index the reader cannot jump to, and it compares widths
        // only, so a tie keeps the earlier image.
        for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
            if (reader.size().width() > side) {
                side = reader.size().width();
                largest = i;
            }
        }
        reader.jumpToImage(largest);
    }
    const QSize size = reader.size();
    // A size the reader cannot tell in advance is invalid, and then decoding goes ahead.
    if (size.isValid() && (size.width() > maximumSide || size.height() > maximumSide))
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // For example, a 512 x 256 image is kept at 256 x 128.
    if (image.width() > IconImageCache::keptSide || image.height() > IconImageCache::keptSide)
        image = image.scaled(IconImageCache::keptSide, IconImageCache::keptSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return image;
}

}  // namespace

IconImageCache::IconImageCache(QObject* parent) : QObject(parent)
{
    // One thread means decodes run one at a time, in request order.
    _workers.setMaxThreadCount(1);
}

IconImageCache::~IconImageCache()
{
    // Decodes not yet started are discarded, and a running one is waited for before the members go
    // away.
    _workers.clear();
    _workers.waitForDone();
}

QImage IconImageCache::image(const std::filesystem::path& file)
{
    const QString key = QFileInfo(file).filePath();
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // When file_size fails, last_write_time is skipped and the error is kept, so the entry is
    // removed.
    const auto modified = error ? std::filesystem::file_time_type() : std::filesystem::last_write_time(file, error);
    if (error) {
        _entries.remove(key);
        return {};
    }

    auto found = _entries.find(key);
    // A stored null image from a failed decode is returned as null again, with no new decode until
    // the file's size or time changes.
    if (found != _entries.end() && found->size == size && found->modified == modified)
        return found->image.value_or(QImage());

    // The placeholder makes further requests during the decode return null without queuing a
    // second one.
    _entries.insert(key, Entry{size, modified, std::nullopt});
    _workers.start([this, key, size, modified] {
        QImage decoded = decode(key);
        QMetaObject::invokeMethod(
            this,
            [this, key, size, modified, decoded = std::move(decoded)] {
                auto entry = _entries.find(key);
                // A newer request for a changed file, or a drop, supersedes this result.
                if (entry == _entries.end() || entry->size != size || entry->modified != modified || entry->image)
                    return;
                entry->image = decoded;
                // A failed decode is stored, but no signal is sent for it.
                if (!decoded.isNull())
                    emit imageReady(key);
            },
            Qt::QueuedConnection);
    });
    return {};
}

void IconImageCache::drop(const std::filesystem::path& file)
{
    _entries.remove(QFileInfo(file).filePath());
}

}  // namespace lockstep

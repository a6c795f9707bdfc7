/*
 * Stores two folder lists in the QSettings it owns, under "projects/open" and "projects/recent",
 * and reads them afresh on each call instead of caching them. Every change to the recent list goes
 * through setRecent, which trims it to keptRecent entries and writes only when the result differs
 * from what is stored. Folders are matched as exact strings; sameFolder is offered for callers and
 * is not used here.
 */
#include "projects/recent_projects.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace lockstep {

namespace {

const QString openKey = QStringLiteral("projects/open");
const QString recentKey = QStringLiteral("projects/recent");

}  // namespace

RecentProjects::RecentProjects(std::unique_ptr<QSettings> settings) : _settings(std::move(settings))
{}

RecentProjects::~RecentProjects() = default;

QStringList RecentProjects::openFolders() const
{
    return _settings->value(openKey).toStringList();
}

QStringList RecentProjects::recentFolders() const
{
    return _settings->value(recentKey).toStringList();
}

void RecentProjects::setOpenFolders(const QStringList& folders)
{
    // An unchanged sidebar returns early and leaves the recent list untouched.
    if (folders == openFolders())
        return;
    _settings->setValue(openKey, folders);
    QStringList recent = recentFolders();
    // Each new folder is prepended in turn, so sidebar [A, B] with neither recent gives a list
    // starting B, A.
    for (const QString& folder : folders) {
        if (!recent.contains(folder))
            recent.prepend(folder);
    }
    setRecent(std::move(recent));
}

void RecentProjects::noteOpened(const QString& folder)
{
    QStringList recent = recentFolders();
    // Removing before prepending moves a known folder to the front instead of listing it twice.
    recent.removeAll(folder);
    recent.prepend(folder);
    setRecent(std::move(recent));
}

void RecentProjects::forget(const QString& folder)
{
    QStringList recent = recentFolders();
    if (recent.removeAll(folder) > 0)
        setRecent(std::move(recent));
}

int RecentProjects::forgetGone()
{
    QStringList recent = recentFolders();
    const qsizetype before = recent.size();
    recent.removeIf([](const QString& folder) { return !exists(folder); });
    const int gone = int(before - recent.size());
    if (gone > 0)
        setRecent(std::move(recent));
    return gone;
}

bool RecentProjects::exists(const QString& folder)
{
    return QFileInfo(folder).isDir();
}

bool RecentProjects::sameFolder(const QString& a, const QString& b)
{
    const QString realA = QFileInfo(a).canonicalFilePath();
    const QString realB = QFileInfo(b).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so such a path falls back to the
    // cleaned absolute comparison.
    if (!realA.isEmpty() && !realB.isEmpty())
        return realA == realB;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

void RecentProjects::setRecent(QStringList folders)
{
    // Trimming keeps the front of the list, so the oldest folders past ten are dropped.
    if (folders.size() > keptRecent)
        folders.resize(keptRecent);
    if (folders != recentFolders())
        _settings->setValue(recentKey, folders);
}

}  // namespace lockstep

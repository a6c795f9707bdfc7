#pragma once

#include <QStringList>

#include <memory>

class QSettings;

namespace lockstep {

// What the desktop app remembers between runs: the folders of the sidebar, in
// order, to open again at the next start, and the folders opened lately (most
// recent first), for the home pane. Kept in the settings it is given: the
// platform's usual place in the app, a file in a temporary folder in tests.
class RecentProjects {
public:
    // How many lately opened folders are kept.
    static constexpr int keptRecent = 10;

    explicit RecentProjects(std::unique_ptr<QSettings> settings);
    ~RecentProjects();
    RecentProjects(const RecentProjects&) = delete;
    RecentProjects& operator=(const RecentProjects&) = delete;

    QStringList openFolders() const;
    QStringList recentFolders() const;

    // Remembers the sidebar's folders; each one becomes the most recent
    // that it was not already among the recent folders.
    void setOpenFolders(const QStringList& folders);
    // Puts `folder` first among the recent folders.
    void noteOpened(const QString& folder);
    void forget(const QString& folder);
    // Forgets the recent folders that are no longer there; returns how many.
    int forgetGone();

    // Whether `folder` is there, as a folder.
    static bool exists(const QString& folder);
    // Whether two paths name the same folder: the same real folder when both
    // are there (a link, a trailing slash, "." and ".." aside), else the same
    // cleaned absolute path.
    static bool sameFolder(const QString& a, const QString& b);

private:
    void setRecent(QStringList folders);

    std::unique_ptr<QSettings> _settings;
};

}  // namespace lockstep

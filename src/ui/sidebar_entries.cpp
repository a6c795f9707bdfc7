/*
 * Builds sidebar entries from the project list and a parallel status list in three passes. First
 * each entry gets a title, a subtitle from the project's name, and its path as the tooltip. Then
 * entries that share a subtitle but not a path get longer path tails until they differ. Last,
 * entries that did not open get a status text as their subtitle. statuses is indexed by project
 * position, so it needs at least as many elements.
 */
#include "ui/sidebar_entries.h"

#include "projects/shown_values.h"

#include <QHash>

#include <algorithm>

namespace lockstep {

namespace {

QStringList pathElements(const QString& path)
{
    // Empty parts are skipped, so "/home/a/app/" gives home, a and app; leading, trailing and
    // doubled slashes make no elements.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The last `count` elements of `path`, joined again.
QString lastElements(const QString& path, int count)
{
    const QStringList elements = pathElements(path);
    // For example, lastElements("/home/a/app", 2) gives "a/app"; a count above the number of
    // elements gives all of them joined, without the leading slash.
    return elements.mid(qMax(0, int(elements.size()) - count)).join(QLatin1Char('/'));
}

QString pathOf(const Project& project)
{
    return QString::fromStdString(folderOf(project));
}

}  // namespace

QString folderName(const QString& path)
{
    const QStringList elements = pathElements(path);
    // A path with no elements, such as an empty string or "/", is returned unchanged.
    return elements.isEmpty() ? path : elements.last();
}

std::vector<SidebarEntry> sidebarEntries(const ProjectList& projects,
                                         const std::vector<AvailableProjects::EntryStatus>& statuses)
{
    std::vector<SidebarEntry> entries;
    QHash<QString, std::vector<size_t>> byFolderName;
    for (size_t i = 0; i < projects.size(); ++i) {
        const Project& project = *projects[i];
        const AvailableProjects::EntryStatus& status = statuses[i];
        SidebarEntry entry;
        const QString path = pathOf(project);
        entry.toolTip = path;
        entry.subtitle = QString::fromStdString(project.name());
        if (const auto* valid = dynamic_cast<const ValidProject*>(&project)) {
            const std::optional<std::string> name = appDisplayName(shownValues(*valid));
            entry.title = name ? QString::fromStdString(*name) : entry.subtitle;
            entry.valid = true;
            entry.pending = valid->hasEdits();
            entry.failed = status.saveError.has_value();
        } else {
            entry.title = entry.subtitle;
        }
        // Grouping uses the subtitle as it is here, the project's name, before any subtitle is
        // lengthened or replaced.
        byFolderName[entry.subtitle].push_back(i);
        entries.push_back(std::move(entry));
    }

    // Entries of the same folder name show the fewest trailing path elements
    // that tell them all apart (the same folder opened twice stays alike).
    for (const std::vector<size_t>& group : std::as_const(byFolderName)) {
        const bool oneFolder = std::all_of(
            group.begin(), group.end(), [&](size_t i) { return entries[i].toolTip == entries[group.front()].toolTip; });
        if (oneFolder)
            continue;
        int longest = 0;
        for (const size_t i : group)
            longest = qMax(longest, int(pathElements(entries[i].toolTip).size()));
        // For example, /x/a/app and /y/a/app both give a/app at count 2, so the loop goes on to
        // count 3, where x/a/app and y/a/app differ and become the subtitles. If no count up to
        // the longest path works, the group keeps its plain names.
        for (int count = 2; count <= longest; ++count) {
            bool distinct = true;
            for (const size_t i : group) {
                // Only paths that differ somewhere must differ here.
                const QString tail = lastElements(entries[i].toolTip, count);
                for (const size_t j : group) {
                    if (i != j && entries[i].toolTip != entries[j].toolTip &&
                        lastElements(entries[j].toolTip, count) == tail)
                        distinct = false;
                }
            }
            if (distinct) {
                for (const size_t i : group)
                    entries[i].subtitle = lastElements(entries[i].toolTip, count);
                break;
            }
        }
    }

    // Invalid entries are relabelled last, so their paths still counted when the valid entries
    // were told apart.
    for (size_t i = 0; i < projects.size(); ++i) {
        if (!entries[i].valid)
            entries[i].subtitle =
                statuses[i].folderMissing ? QStringLiteral("folder not found") : QStringLiteral("did not open");
    }
    return entries;
}

}  // namespace lockstep

#pragma once

#include "projects/available_projects.h"

#include <QString>

#include <vector>

namespace lockstep {

// What the sidebar shows for one entry of the project list.
struct SidebarEntry {
    QString title;     // the app's name as the form shows it; the folder name for a folder that did not open
    QString subtitle;  // the folder's name, or as much of its path as tells it from others of the same name
    QString toolTip;   // the full path
    bool valid = false;
    bool pending = false;  // it has edits not yet saved
    bool failed = false;   // its last save failed
};

// The entries for `projects`, with `statuses` in the same order.
std::vector<SidebarEntry> sidebarEntries(const ProjectList& projects,
                                         const std::vector<AvailableProjects::EntryStatus>& statuses);

// The last element of `path` that is not empty.
QString folderName(const QString& path);

}  // namespace lockstep

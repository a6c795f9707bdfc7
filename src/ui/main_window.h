#pragma once

#include "projects/available_projects.h"
#include "ui/icon_image_cache.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

namespace lockstep {

class ProjectSettingsForm;
class RecentProjects;

// The window's content: a sidebar with "Home" and one item per opened
// project, and the pane of the selected item. Every pane lives as long as its
// entry, so a hidden pane keeps its state; panes follow the list's entries by
// their keys, so closing one entry leaves the others as they were.
class MainWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // Asks the user for a folder; nothing when cancelled. Tests replace it.
    using FolderPicker = std::function<std::optional<QString>(QWidget* parent)>;

    explicit MainWindow(AvailableProjects& projects, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setFolderPicker(FolderPicker picker) { _pickFolder = std::move(picker); }

    // Remembers the sidebar's folders there from now on, and lists its recent
    // folders on the home pane. `recent` must outlive the window.
    void setRecentProjects(RecentProjects* recent);
    // Opens the folders that the recent projects remember as the sidebar's,
    // in their order, without changing the selection. The sidebar is
    // remembered again only once they are all in, so quitting before then
    // forgets none of them.
    void reopenRemembered();

    int selectedIndex() const;
    void select(int index);

    // Opens the folders one after the other, as if each had been picked with
    // "Open Project" in that order; with `selectEach` false the selection stays.
    void openFolders(std::vector<std::string> paths, bool selectEach = true);
    // "Open Project": asks for a folder and opens it.
    void openProject();
    // Saves the selected project, as its "Apply" does.
    void applySelected();
    // Takes the entry at sidebar row `index` out of the sidebar; its files stay.
    void removeEntry(int index);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void draw(const ProjectList& list, const std::vector<EntryKey>& keys);
    void openChain(std::vector<std::string> paths, bool selectEach, std::function<void()> finished);
    void showRecent();
    void openRecent(QListWidgetItem* item);
    ProjectSettingsForm* selectedForm() const;
    void showSidebarMenu(const QPoint& position);

    AvailableProjects& _projects;
    RecentProjects* _recent = nullptr;
    bool _reopening = false;
    IconImageCache _iconCache;
    FolderPicker _pickFolder;
    QListWidget* _sidebar;
    QStackedWidget* _panes;
    QListWidget* _recentList;
    QLabel* _recentTitle;
    ProjectList _drawn;
    std::vector<AvailableProjects::EntryStatus> _drawnStatuses;  // of _drawn, entry by entry
    std::vector<EntryKey> _paneKeys;                             // the entry of sidebar row i + 1
};

}  // namespace lockstep

#pragma once

#include "projects/available_projects.h"
#include "ui/icon_image_cache.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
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
    // What to do with edits not yet applied before they would be lost.
    enum class PendingChoice { apply, discard, cancel };
    // Asks it, with the question and a detail; tests replace it.
    using AskPending = std::function<PendingChoice(QWidget* parent, const QString& question, const QString& detail)>;

    explicit MainWindow(AvailableProjects& projects, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setFolderPicker(FolderPicker picker) { _pickFolder = std::move(picker); }
    void setAskPending(AskPending ask) { _askPending = std::move(ask); }

    // Remembers the sidebar's folders there from now on, and lists its recent
    // folders on the home pane. `recent` must outlive the window.
    void setRecentProjects(RecentProjects* recent);
    // Opens the folders that the recent projects remember as the sidebar's,
    // in their order, without changing the selection. The sidebar is
    // remembered again only once they are all in, so quitting before then
    // forgets none of them.
    void reopenRemembered();
    // The start of a run: the remembered folders come back, then `folders`
    // (from the command line) open after them; one the remembered ones
    // already hold selects its entry instead of opening a second one.
    void startUp(std::vector<std::string> folders);

    int selectedIndex() const;
    void select(int index);

    // Opens the folders one after the other, as if each had been picked with
    // "Open Project" in that order; with `selectEach` false the selection stays.
    void openFolders(std::vector<std::string> paths, bool selectEach = true);
    // "Open Project": asks for a folder and opens it.
    void openProject();
    // Saves the selected project, as its "Apply" does.
    void applySelected();
    // Takes the entry at sidebar row `index` out of the sidebar; its files
    // stay. With pending edits it asks first whether to apply or discard them.
    void removeEntry(int index);
    // Puts back the entry removed last (Edit > Undo right after a removal).
    void undoRemove();
    bool canUndoRemove() const { return _removalIsLast && !_removed.empty(); }
    // Edit > Undo: the removal when it was the last thing done, else the
    // selected project's last edit.
    void undo();
    void redo();

    void setSidebarShown(bool shown);
    bool isSidebarShown() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void draw(const ProjectList& list, const std::vector<EntryKey>& keys);
    void openChain(std::vector<std::string> paths, bool selectEach, std::function<void()> finished);
    void showRecent();
    void openRecent(QListWidgetItem* item);
    ProjectSettingsForm* selectedForm() const;
    void showSidebarMenu(const QPoint& position);
    void showRecentMenu(const QPoint& position);
    void buildMenus();
    void updateActions();
    void fillOpenRecent();
    // Asks what to do with the pending edits of `projects` (valid ones with
    // edits); Apply saves them all and calls `then` once every save worked.
    bool settlePending(const std::vector<ProjectPtr>& projects, const QString& question,
                       const std::function<void()>& then);
    void removeNow(const ProjectPtr& project);
    int rowOfKey(EntryKey key) const;

    AvailableProjects& _projects;
    RecentProjects* _recent = nullptr;
    bool _reopening = false;
    IconImageCache _iconCache;
    FolderPicker _pickFolder;
    AskPending _askPending;
    std::vector<AvailableProjects::RemovedEntry> _removed;  // the last one removed last
    bool _removalIsLast = false;
    bool _closeSettled = false;
    QSplitter* _splitter;
    QListWidget* _sidebar;
    QStackedWidget* _panes;
    QListWidget* _recentList;
    QLabel* _recentTitle;
    ProjectList _drawn;
    std::vector<AvailableProjects::EntryStatus> _drawnStatuses;  // of _drawn, entry by entry
    std::vector<EntryKey> _paneKeys;                             // the entry of sidebar row i + 1
    QMenu* _openRecent = nullptr;
    QAction* _apply = nullptr;
    QAction* _review = nullptr;
    QAction* _revert = nullptr;
    QAction* _exportIdentity = nullptr;
    QAction* _applyIdentity = nullptr;
    QAction* _undo = nullptr;
    QAction* _redo = nullptr;
    QAction* _remove = nullptr;
    QAction* _showSidebar = nullptr;
};

}  // namespace lockstep

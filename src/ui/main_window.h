#pragma once

#include "projects/available_projects.h"
#include "ui/icon_image_cache.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace lockstep {

class ProjectSettingsForm;

// The window's content: a sidebar with "Home" and one item per opened
// project, and the pane of the selected item. Every pane lives as long as the
// window, so a hidden pane keeps its state; panes follow the list's entries
// by position.
class MainWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // Asks the user for a folder; nothing when cancelled. Tests replace it.
    using FolderPicker = std::function<std::optional<QString>(QWidget* parent)>;

    explicit MainWindow(AvailableProjects& projects, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setFolderPicker(FolderPicker picker) { _pickFolder = std::move(picker); }

    int selectedIndex() const;
    void select(int index);

    // Opens the folders one after the other, as if each had been picked with
    // "Open Project" in that order.
    void openFolders(std::vector<std::string> paths);
    // "Open Project": asks for a folder and opens it.
    void openProject();
    // Saves the selected project, as its "Apply" does.
    void applySelected();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void draw(const ProjectList& list);

    AvailableProjects& _projects;
    IconImageCache _iconCache;
    FolderPicker _pickFolder;
    QListWidget* _sidebar;
    QStackedWidget* _panes;
    ProjectList _drawn;
};

}  // namespace lockstep

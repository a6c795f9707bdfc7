#pragma once

#include "projects/project.h"
#include "projects/project_edit.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace lockstep {

class AppIconsSection;
class AvailableProjects;
class IconImageCache;
class LinkedTextField;
class TriSourceTextField;

// The settings form of one opened project. It keeps no data of its own: every
// change the user makes becomes one edit handed to the project list, and the
// form is drawn again from each new project the list publishes. Only the
// field controls keep state across those rebuilds (their editing buffers and
// their linked or expanded modes).
class ProjectSettingsForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectSettingsForm)

public:
    // What the list says about the project besides the project itself.
    struct Status {
        bool saving = false;
        std::optional<std::string> saveError;  // the last failed save's message
    };

    // `projects` and `icons` must outlive the form.
    ProjectSettingsForm(AvailableProjects& projects, IconImageCache& icons, QWidget* parent = nullptr);
    ~ProjectSettingsForm() override;

    // Draws the form for `project`, keeping the controls' state.
    void setProject(std::shared_ptr<const ValidProject> project, const Status& status);
    const std::shared_ptr<const ValidProject>& project() const { return _project; }

    // Starts saving the project, as a press of "Apply" does, when Apply is enabled.
    void apply();

private:
    void edit(const ProjectEdit& edit);

    AvailableProjects& _projects;
    std::shared_ptr<const ValidProject> _project;
    QPushButton* _apply;
    QLabel* _status;
    LinkedTextField* _appName;
    LinkedTextField* _applicationId;
    AppIconsSection* _icons;
    TriSourceTextField* _visibleVersion;
    TriSourceTextField* _internalVersion;
};

}  // namespace lockstep

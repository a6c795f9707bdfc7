#pragma once

#include "projects/available_projects.h"
#include "projects/project.h"
#include "projects/project_edit.h"
#include "projects/shown_values.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace lockstep {

class AppIconsSection;
class BannerArea;
class DisclosedInputList;
class TargetList;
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
    using Status = AvailableProjects::EntryStatus;
    // Asks the user to confirm `question`; tests replace it.
    using Confirm = std::function<bool(QWidget* parent, const QString& question, const QString& detail)>;

    // `projects` and `icons` must outlive the form.
    ProjectSettingsForm(AvailableProjects& projects, IconImageCache& icons, QWidget* parent = nullptr);
    ~ProjectSettingsForm() override;

    // Draws the form for `project`, keeping the controls' state.
    void setProject(std::shared_ptr<const ValidProject> project, const Status& status);
    const std::shared_ptr<const ValidProject>& project() const { return _project; }

    void setConfirm(Confirm confirm) { _confirm = std::move(confirm); }

    // Starts saving the project, as a press of "Apply" does, when Apply is enabled.
    void apply();
    // Shows what Apply would write, when Apply is enabled.
    void review();
    // Drops every pending value and the chosen icon.
    void revert();
    void undo();
    void redo();

    bool canApply() const;
    bool canRevert() const;
    // The keys of Apply and Review, for their tooltips.
    void setShortcutHints(const QString& apply, const QString& review);
    // Below this width the titles stand above the inputs and the header's
    // buttons below the project's name.
    static constexpr int narrowWidth = 620;
    // The controls Tab goes through, in reading order: the header's buttons,
    // the banners' buttons, then each field's inputs, toggle and help, top to
    // bottom. Only those that can take the focus now.
    std::vector<QWidget*> focusOrder() const;

signals:
    // The user changed a value.
    void edited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void edit(const ProjectEdit& edit);
    void revertFocusedInput();
    void reloadFromDisk();
    void showMessages(const Status& status);
    void showHeader(const ShownValues& values);
    void showIcon();

    AvailableProjects& _projects;
    std::shared_ptr<const ValidProject> _project;
    IconImageCache& _iconCache;
    Confirm _confirm;
    QPushButton* _apply;
    QPushButton* _review;
    QPushButton* _revert;
    QBoxLayout* _header;
    QLabel* _icon;
    QLabel* _name;
    QLabel* _folder;
    std::optional<std::filesystem::path> _iconFile;
    BannerArea* _banners;
    QString _editError;
    QString _applyKeys;
    QString _reviewKeys;

    LinkedTextField* _appName;
    DisclosedInputList* _localizedNames;
    // What each row of the list above stands for, as an edit that takes the row's text.
    std::vector<LocalizedNameEdit> _localizedNameRows;
    LinkedTextField* _applicationId;
    DisclosedInputList* _flavours;
    std::vector<FlavourEdit> _flavourRows;
    AppIconsSection* _icons;
    TriSourceTextField* _visibleVersion;
    TriSourceTextField* _internalVersion;
    TargetList* _targets;
};

}  // namespace lockstep

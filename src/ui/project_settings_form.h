#pragma once

#include "projects/available_projects.h"
#include "projects/project.h"
#include "projects/project_edit.h"
#include "projects/shown_values.h"
#include "ui/appearance.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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
    // Asks for the identity file to write (`save`) or to read, starting at
    // `suggested`; none when the user cancels. Tests replace it.
    using PickFile = std::function<std::optional<std::filesystem::path>(QWidget* parent, bool save,
                                                                        const std::filesystem::path& suggested)>;

    // `projects` and `icons` must outlive the form.
    ProjectSettingsForm(AvailableProjects& projects, IconImageCache& icons, QWidget* parent = nullptr);
    ~ProjectSettingsForm() override;

    // Draws the form for `project`, keeping the controls' state.
    void setProject(std::shared_ptr<const ValidProject> project, const Status& status);
    const std::shared_ptr<const ValidProject>& project() const { return _project; }

    void setConfirm(Confirm confirm) { _confirm = std::move(confirm); }
    void setFilePicker(PickFile pick) { _pickFile = std::move(pick); }

    // Starts saving the project, as a press of "Apply" does, when Apply is enabled.
    void apply();
    // Shows what Apply would write, when Apply is enabled.
    void review();
    // Drops every pending value and the chosen icon.
    void revert();
    void undo();
    void redo();
    // Writes the identity the form shows to a file the user names (YAML, or
    // JSON for a .json file).
    void exportIdentity();
    // Reads an identity file the user picks and makes what it states the
    // form's pending values, one step for undo, then opens the review:
    // nothing is written before Apply. A file that cannot be applied is
    // refused as a whole, with its file, line and column.
    void applyIdentity();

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
    // A message of the form's own (an edit that failed, an identity file
    // exported or refused), shown until dismissed or replaced.
    void say(MessageKind kind, const QString& text);
    void redrawMessages();
    // The review of what the list holds now for the project, when it has edits.
    void showReview();

    AvailableProjects& _projects;
    std::shared_ptr<const ValidProject> _project;
    IconImageCache& _iconCache;
    Confirm _confirm;
    PickFile _pickFile;
    QPushButton* _apply;
    QPushButton* _review;
    QPushButton* _revert;
    QBoxLayout* _header;
    QLabel* _icon;
    QLabel* _name;
    QLabel* _folder;
    std::optional<std::filesystem::path> _iconFile;
    BannerArea* _banners;
    std::optional<std::pair<MessageKind, QString>> _formMessage;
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

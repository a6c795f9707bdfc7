#pragma once

#include "projects/project.h"
#include "projects/project_edit.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

using ProjectList = std::vector<ProjectPtr>;

// The one list of opened projects for the whole run. Entries are only
// appended and replaced in place, so an entry keeps its position. Every change
// publishes a fresh copy of the list; listeners get it in a later turn of the
// event loop, in publication order, and only what was published after they
// started listening.
//
// Loads and saves run on a worker; the list changes only on the thread that
// owns this object (the UI thread), which never touches a file.
class AvailableProjects final : public QObject {
    Q_OBJECT

public:
    using Listener = std::function<void(const ProjectList&)>;
    using AddDone = std::function<void(int count)>;
    using SaveDone = std::function<void(const std::optional<std::string>& error)>;

    explicit AvailableProjects(QObject* parent = nullptr);
    ~AvailableProjects() override;
    Q_DISABLE_COPY_MOVE(AvailableProjects)

    const ProjectList& projects() const { return _projects; }

    // Calls `listener` with every copy published from now on, until `context`
    // is destroyed.
    void listen(QObject* context, Listener listener);

    // Opens the folder at `path` (unchanged) on a worker, appends the entry,
    // valid or not, publishes, and then calls `done` with the new length.
    void add(const std::string& path, AddDone done = {});

    // Applies `edit` to `project` and replaces it in the list. A project that
    // an earlier edit or a save already replaced stands for its successor at
    // the same place, so no keystroke is lost. Throws lockstep::Error when the
    // project was never in the list or is not a ValidProject.
    void edit(const ProjectPtr& project, const ProjectEdit& edit);

    // Saves `project` (or its successor) on a worker and puts the reloaded
    // project in its place; edits made while the save ran are applied to the
    // reloaded project again. A second save of a project whose save is
    // running is refused. `done` gets the error's message, if any; the list
    // keeps it for the entry until its next successful save.
    void save(const ProjectPtr& project, SaveDone done = {});

    bool isSaving(size_t position) const;
    // The message of the entry's last failed save, until a save succeeds.
    std::optional<std::string> saveError(size_t position) const;
    // The position of `project` or of the entry that succeeded it.
    std::optional<size_t> positionOf(const ProjectPtr& project) const;

    // Puts `replacement` in the place of the very object `old`. Throws
    // lockstep::Error ("project is no longer in the list") when `old` is not
    // in the list; nothing changes then.
    void replaceProject(const ProjectPtr& old, const ProjectPtr& replacement);

private:
    struct Slot {
        std::deque<std::weak_ptr<const Project>> predecessors;  // most recent first
        bool saving = false;
        std::vector<ProjectEdit> editsDuringSave;
        std::optional<std::string> saveError;
    };
    struct Subscription {
        QPointer<QObject> context;
        Listener listener;
        quint64 since = 0;  // listens to publications numbered above this
    };

    void publish();
    void finishSave(size_t position, std::shared_ptr<const ValidProject> reloaded, std::optional<std::string> error,
                    const SaveDone& done);

    ProjectList _projects;
    std::vector<Slot> _slots;
    std::vector<Subscription> _subscriptions;
    quint64 _published = 0;
};

}  // namespace lockstep

#pragma once

#include "projects/project.h"
#include "projects/project_edit.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lockstep {

using ProjectList = std::vector<ProjectPtr>;
// Names an entry for as long as it is in the list, whatever replaces its
// project; never reused within a run.
using EntryKey = quint64;

// The one list of opened projects for the whole run. Entries are appended,
// replaced in place, and removed when the user closes them: an entry keeps
// its key, and its position among those that stay. Every change publishes a
// fresh copy of the list; listeners get it in a later turn of the event loop,
// in publication order, and only what was published after they started
// listening.
//
// Loads and saves run on a worker; the list changes only on the thread that
// owns this object (the UI thread), which never touches a file. The settings
// files of every open project are watched: when they change on disk, a
// project without pending edits is loaded again, and one with pending edits
// is marked so the view can ask.
class AvailableProjects final : public QObject {
    Q_OBJECT
    struct Slot;

public:
    using Listener = std::function<void(const ProjectList&)>;
    using EntriesListener = std::function<void(const ProjectList&, const std::vector<EntryKey>&)>;
    using AddDone = std::function<void(int count)>;
    using SaveDone = std::function<void(const std::optional<std::string>& error)>;

    // What the last save of an entry wrote.
    struct SaveReport {
        size_t files = 0;  // settings files
        size_t icons = 0;  // icon files written or edited
        // What the user is to know of what was written: a platform that
        // keeps its own version, a flavour that keeps its id, icon variants made.
        std::vector<std::string> messages = {};
        bool operator==(const SaveReport&) const = default;
    };

    // What the list knows of an entry besides its project.
    struct EntryStatus {
        bool saving = false;
        std::optional<std::string> saveError;  // the last failed save's message, until a save succeeds
        bool folderMissing = false;            // the folder did not exist when it was opened
        // Settings files that changed on disk while the project had pending
        // edits, until it is reloaded or saved; with keepingEdits the user
        // chose to keep the edits anyway.
        std::vector<std::string> changedOnDisk;
        bool keepingEdits = false;
        bool canUndo = false;
        bool canRedo = false;
        // What the last save wrote, until the project changes again.
        std::optional<SaveReport> lastSave;
        bool operator==(const EntryStatus&) const = default;
    };

    // How long the files must be quiet after a change before they are read:
    // one save of an editor or a checkout is a burst of events.
    static constexpr int settleMilliseconds = 150;

    explicit AvailableProjects(QObject* parent = nullptr);
    ~AvailableProjects() override;
    Q_DISABLE_COPY_MOVE(AvailableProjects)

    const ProjectList& projects() const { return _projects; }
    std::vector<EntryKey> keys() const;

    // Calls `listener` with every copy published from now on, until `context`
    // is destroyed; the second form also gets the entries' keys.
    void listen(QObject* context, Listener listener);
    void listen(QObject* context, EntriesListener listener);

    // Opens the folder at `path` (unchanged) on a worker, appends the entry,
    // valid or not, publishes, and then calls `done` with the new length.
    void add(const std::string& path, AddDone done = {});

    // An entry taken out of the list, whole: its project with the pending
    // edits, its history and its place, so that it can be put back.
    struct RemovedEntry {
        size_t position = 0;
        EntryKey key = 0;
        ProjectPtr project;
        std::shared_ptr<const Slot> slot;
    };

    // Takes the entry of `project` (or of its successor) out of the list;
    // nothing on disk changes. Throws lockstep::Error when it is not in the list.
    RemovedEntry remove(const ProjectPtr& project);
    // Puts a removed entry back at its place (or last, when the list is
    // shorter now), with its key, pending edits and history; its files are
    // checked again, as they may have changed meanwhile.
    void putBack(const RemovedEntry& entry);

    // Applies `edit` to `project` and replaces it in the list. A project that
    // an earlier edit or a save already replaced stands for its successor at
    // the same place, so no keystroke is lost. Throws lockstep::Error when the
    // project was never in the list or is not a ValidProject.
    //
    // Each edit is a step that undo takes back, except that edits of the same
    // input in a row make one step.
    void edit(const ProjectPtr& project, const ProjectEdit& edit);
    // Applies every one of `edits` in their order as one step; when one
    // throws, the list stays as it was.
    void edit(const ProjectPtr& project, const std::vector<ProjectEdit>& edits);

    // The entry's project as it was read from disk, without pending values.
    std::shared_ptr<const ValidProject> asRead(const ProjectPtr& project) const;
    // Puts the project as read in the entry's place (one step for undo).
    void revert(const ProjectPtr& project);
    // Steps back and forth through the entry's edits since it was read or
    // saved; nothing while there is no step or a save runs.
    void undo(const ProjectPtr& project);
    void redo(const ProjectPtr& project);

    // Loads the entry's folder again, dropping its pending edits.
    void reload(const ProjectPtr& project);
    // The user keeps the pending edits of an entry whose files changed on disk.
    void keepEdits(const ProjectPtr& project);

    // Saves `project` (or its successor) on a worker and puts the reloaded
    // project in its place; edits made while the save ran are applied to the
    // reloaded project again. A second save of a project whose save is
    // running is refused. `done` gets the error's message, if any; the list
    // keeps it for the entry until its next successful save.
    void save(const ProjectPtr& project, SaveDone done = {});

    EntryStatus status(EntryKey key) const;
    bool isSaving(size_t position) const;
    // The message of the entry's last failed save, until a save succeeds.
    std::optional<std::string> saveError(size_t position) const;
    // The entry's project now: `project` itself or its successor; null when
    // its entry is gone.
    ProjectPtr current(const ProjectPtr& project) const;
    // The position of `project` or of the entry that succeeded it.
    std::optional<size_t> positionOf(const ProjectPtr& project) const;

    // Puts `replacement` in the place of the very object `old`. Throws
    // lockstep::Error ("project is no longer in the list") when `old` is not
    // in the list; nothing changes then.
    void replaceProject(const ProjectPtr& old, const ProjectPtr& replacement);

private:
    struct Slot {
        EntryKey key = 0;
        std::deque<std::weak_ptr<const Project>> predecessors;  // most recent first
        bool saving = false;
        std::vector<ProjectEdit> editsDuringSave;
        std::optional<std::string> saveError;
        bool folderMissing = false;
        std::shared_ptr<const ValidProject> asRead;  // null for a folder that did not open
        std::vector<ProjectPtr> undo;                // earlier projects, the last one most recent
        std::vector<ProjectPtr> redo;
        std::optional<int> lastEditKind;  // what the last step changed, while typing goes on
        std::vector<std::string> changedOnDisk;
        size_t changedDigest = 0;
        std::optional<SaveReport> lastSave;
        bool keepingEdits = false;
        bool checking = false;
        bool checkAgain = false;
    };
    struct Subscription {
        QPointer<QObject> context;
        EntriesListener listener;
        quint64 since = 0;  // listens to publications numbered above this
    };

    void publish();
    size_t positionFor(const ProjectPtr& project) const;
    std::optional<size_t> positionOfKey(EntryKey key) const;
    void step(size_t position, const ProjectPtr& replacement, std::optional<int> kind);
    // Undo and redo: the entry takes the last project of `from`, and the one it
    // held goes to `to`.
    void stepThroughHistory(size_t position, std::vector<ProjectPtr>& from, std::vector<ProjectPtr>& to);
    void putRead(size_t position, const ProjectPtr& project);
    // Opens a folder that did not open again, and takes what it gives when
    // that is news.
    void openAgain(EntryKey key);
    void finishSave(EntryKey key, std::shared_ptr<const ValidProject> reloaded, std::optional<std::string> error,
                    SaveReport report, const SaveDone& done);
    void watchFiles();
    void filesTouched(const QString& path);
    void checkDisk(EntryKey key);

    ProjectList _projects;
    std::vector<Slot> _slots;
    std::vector<Subscription> _subscriptions;
    quint64 _published = 0;
    EntryKey _lastKey = 0;
    QFileSystemWatcher _watcher;
    QTimer _settle;
    std::set<EntryKey> _touched;
};

// A folder that did not open because the project stands one level down (a
// repository whose app is in a subfolder): that subfolder, when exactly one
// subfolder holds a pubspec.yaml.
std::optional<std::string> projectOneLevelDown(const std::string& folder);

// The file a folder that did not open names in its reason, when it is there:
// the one to open to see what is wrong.
std::optional<std::string> fileNamedInReason(const InvalidProject& project);

}  // namespace lockstep

/*
 * Keeps the list of open projects, each paired by position with a Slot holding its key, its
 * project as last read, undo and redo history and save and disk-check state. Edits never change a
 * project in place: each builds a new one that replaces the entry's pointer, and the old pointer
 * is kept as a predecessor so calls made with it still find the entry. Opens, saves and disk
 * checks run on the worker pool through runOffThread, and their results find their entry again by
 * EntryKey, since positions can shift meanwhile. Every change to the list is published as a copy
 * to listeners on a queued call. File watcher signals collect entry keys that the settle timer
 * then turns into one checkDisk per entry.
 */
#include "projects/available_projects.h"

#include "error.h"
#include "fs/access/text_file.h"
#include "projects/disk_changes.h"
#include "projects/save.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <filesystem>

namespace lockstep {

namespace {

// How many earlier occupants of a place are remembered, so that an edit
// made with a project a view drew a while ago still finds its place.
constexpr size_t rememberedPredecessors = 256;
// How many steps undo can take back.
constexpr size_t rememberedSteps = 200;

// What a save on the worker hands back: on any exception `reloaded` is null and `error` holds its
// text.
struct SaveOutcome {
    std::shared_ptr<const ValidProject> reloaded;
    std::optional<std::string> error;
    AvailableProjects::SaveReport report;
};

// A folder's open result: `project` is set even when the folder did not open, as a project that is
// not a ValidProject.
struct Opened {
    ProjectPtr project;
    bool folderMissing = false;
};

// Opens a folder off the UI thread, telling a folder that is not there from
// one that did not open.
Opened openProject(const std::string& path)
{
    std::error_code error;
    // Counts as missing only when exists reports false without an error; a folder whose existence
    // cannot be checked is not called missing.
    const bool missing = !std::filesystem::exists(path, error) && !error;
    return Opened{projectFromDir(path), missing};
}

// The result of one disk check, made on the worker against the project as it was last read.
struct DiskCheck {
    std::vector<std::string> changed;
    size_t digest = 0;  // of the changed files' texts, to tell one change from the next
    ProjectPtr fresh;   // loaded again when something changed
    bool folderMissing = false;
};

// Runs `work` on the worker pool and hands its result to `then` on the
// thread of `context`.
template <typename Result, typename Work, typename Then>
void runOffThread(QObject* context, Work work, Then then)
{
    // The watcher is a child of `context`, so if `context` is destroyed first the watcher and its
    // connection go with it and `then` never runs.
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, then = std::move(then)] {
        // deleteLater, not delete, because this runs inside the watcher's own finished signal.
        watcher->deleteLater();
        then(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

// Edits of the same input in a row make one undo step; this tells which
// input an edit comes from. An icon choice is always a step of its own.
std::optional<int> editKind(const ProjectEdit& edit)
{
    // The variant's alternative index moves to bit 12 and up, leaving the low bits to tell inputs
    // within one alternative apart; for alternative 2 this gives kind 8192.
    const int kind = static_cast<int>(edit.index()) << 12;
    return std::visit(
        [kind](const auto& e) -> std::optional<int> {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, AppNameEdit> || std::is_same_v<E, ApplicationIdEdit>)
                return kind + (e.target ? 1 + static_cast<int>(*e.target) : 0);
            else if constexpr (std::is_same_v<E, PubspecEdit>)
                return kind + (e.versionName ? 1 : 2);
            else if constexpr (std::is_same_v<E, PlatformVersionEdit>)
                return kind + static_cast<int>(e.platform) * 2 + (e.versionName ? 1 : 2);
            else
                return std::nullopt;  // the icon and its variants
        },
        edit);
}

std::string absolute(const std::string& directory, const std::string& file)
{
    // Normalized so the string matches the one watchFiles gave the watcher and filesTouched can
    // compare them as text; for example "dir/./ios/x" becomes "dir/ios/x".
    return (std::filesystem::path(directory) / file).lexically_normal().string();
}

// A project's folder and the folder that holds it: watched, they tell when
// the project's folder goes away or comes back.
std::array<std::string, 2> folderAndParent(const std::string& folder)
{
    std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
    // A trailing separator leaves the path with an empty filename: "/p/app/" becomes "/p/app",
    // whose parent is "/p" rather than "/p/app".
    if (!path.has_filename())
        path = path.parent_path();
    return {path.string(), path.parent_path().string()};
}

}  // namespace

AvailableProjects::AvailableProjects(QObject* parent) : QObject(parent)
{
    // Single shot and restarted by each touch, so a burst of file events causes one check per
    // entry after settleMilliseconds of quiet.
    _settle.setSingleShot(true);
    _settle.setInterval(settleMilliseconds);
    connect(&_watcher, &QFileSystemWatcher::fileChanged, this, &AvailableProjects::filesTouched);
    connect(&_watcher, &QFileSystemWatcher::directoryChanged, this, &AvailableProjects::filesTouched);
    connect(&_settle, &QTimer::timeout, this, [this] {
        // The set is emptied before the checks run, so touches that arrive during them gather for
        // the next timeout.
        const std::set<EntryKey> touched = std::exchange(_touched, {});
        for (const EntryKey key : touched)
            checkDisk(key);
    });
}

AvailableProjects::~AvailableProjects() = default;

std::vector<EntryKey> AvailableProjects::keys() const
{
    // Keys come out in the same order as _projects, position for position.
    std::vector<EntryKey> keys;
    for (const Slot& slot : _slots)
        keys.push_back(slot.key);
    return keys;
}

void AvailableProjects::listen(QObject* context, Listener listener)
{
    // Adapts a listener that wants only the list to the form that also takes the keys.
    listen(context,
           [listener = std::move(listener)](const ProjectList& list, const std::vector<EntryKey>&) { listener(list); });
}

void AvailableProjects::listen(QObject* context, EntriesListener listener)
{
    // `since` records the publication count now, so the listener is told only of publications made
    // after it started listening.
    _subscriptions.push_back({context, std::move(listener), _published});
}

void AvailableProjects::publish()
{
    // Each publication is numbered, so its queued delivery skips subscriptions added after it was
    // posted.
    const quint64 number = ++_published;
    // Copies taken now, so later changes before the queued call runs do not alter what this
    // publication tells.
    auto copy = std::make_shared<const ProjectList>(_projects);
    auto keys = std::make_shared<const std::vector<EntryKey>>(this->keys());
    QMetaObject::invokeMethod(
        this,
        [this, number, copy, keys] {
            // Subscriptions whose context object has been destroyed are dropped first.
            std::erase_if(_subscriptions, [](const Subscription& s) { return s.context.isNull(); });
            // A listener may start or stop listening while being told.
            const std::vector<Subscription> subscriptions = _subscriptions;
            for (const Subscription& subscription : subscriptions) {
                if (subscription.since < number && !subscription.context.isNull())
                    subscription.listener(*copy, *keys);
            }
        },
        Qt::QueuedConnection);
}

void AvailableProjects::add(const std::string& path, AddDone done)
{
    runOffThread<Opened>(
        this,
        [path] { return openProject(path); },
        [this, done = std::move(done)](const Opened& opened) {
            // Added whether or not it opened; `asRead` is null when it did not.
            _projects.push_back(opened.project);
            Slot& slot = _slots.emplace_back();
            // Keys only ever increase, so a key never names two entries, even after one is
            // removed.
            slot.key = ++_lastKey;
            slot.folderMissing = opened.folderMissing;
            slot.asRead = std::dynamic_pointer_cast<const ValidProject>(opened.project);
            publish();
            watchFiles();
            // `done` receives the list's new length.
            if (done)
                done(static_cast<int>(_projects.size()));
        });
}

AvailableProjects::RemovedEntry AvailableProjects::remove(const ProjectPtr& project)
{
    const size_t position = positionFor(project);
    // The slot is copied whole, history included, so putBack can restore undo, redo and the
    // project as read.
    RemovedEntry removed{position, _slots[position].key, _projects[position],
                         std::make_shared<const Slot>(_slots[position])};
    _projects.erase(_projects.begin() + static_cast<std::ptrdiff_t>(position));
    // A pending touch for this key is dropped with the entry.
    _touched.erase(_slots[position].key);
    _slots.erase(_slots.begin() + static_cast<std::ptrdiff_t>(position));
    publish();
    watchFiles();
    return removed;
}

void AvailableProjects::putBack(const RemovedEntry& entry)
{
    // Nothing happens when there is no slot to restore or an entry with that key is already in the
    // list.
    if (!entry.slot || positionOfKey(entry.key))
        return;
    // Clamped because the list may be shorter than when the entry left; it then goes at the end.
    const size_t position = std::min(entry.position, _projects.size());
    Slot slot = *entry.slot;
    // A save or a check that ran then has told a list the entry was no longer in.
    slot.saving = false;
    slot.editsDuringSave.clear();
    slot.checking = false;
    slot.checkAgain = false;
    _projects.insert(_projects.begin() + static_cast<std::ptrdiff_t>(position), entry.project);
    _slots.insert(_slots.begin() + static_cast<std::ptrdiff_t>(position), std::move(slot));
    publish();
    watchFiles();
    // The disk may have changed while the entry was out of the list, so it is checked at once.
    checkDisk(entry.key);
}

std::optional<size_t> AvailableProjects::positionOf(const ProjectPtr& project) const
{
    // Current projects are searched first, then every entry's remembered predecessors, so an older
    // pointer a view still holds maps to its entry.
    for (size_t i = 0; i < _projects.size(); ++i) {
        if (_projects[i] == project)
            return i;
    }
    for (size_t i = 0; i < _slots.size(); ++i) {
        for (const std::weak_ptr<const Project>& predecessor : _slots[i].predecessors) {
            if (predecessor.lock() == project)
                return i;
        }
    }
    return std::nullopt;
}

ProjectPtr AvailableProjects::current(const ProjectPtr& project) const
{
    const std::optional<size_t> position = positionOf(project);
    return position ? _projects[*position] : nullptr;
}

size_t AvailableProjects::positionFor(const ProjectPtr& project) const
{
    const std::optional<size_t> position = positionOf(project);
    if (!position)
        throw Error("project is no longer in the list");
    return *position;
}

std::optional<size_t> AvailableProjects::positionOfKey(EntryKey key) const
{
    for (size_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i].key == key)
            return i;
    }
    return std::nullopt;
}

void AvailableProjects::replaceProject(const ProjectPtr& old, const ProjectPtr& replacement)
{
    for (size_t i = 0; i < _projects.size(); ++i) {
        if (_projects[i] != old)
            continue;
        // Expired predecessors are pruned, the replaced project goes to the front, and the oldest
        // falls off past 256.
        auto& predecessors = _slots[i].predecessors;
        std::erase_if(predecessors, [](const std::weak_ptr<const Project>& p) { return p.expired(); });
        predecessors.push_front(old);
        if (predecessors.size() > rememberedPredecessors)
            predecessors.pop_back();
        _projects[i] = replacement;
        publish();
        return;
    }
    // Only a project that is current in some entry can be replaced.
    throw Error("project is no longer in the list");
}

// Replaces the entry's project as one undo step, or as part of the last one
// when `kind` says the same input is still being typed into.
void AvailableProjects::step(size_t position, const ProjectPtr& replacement, std::optional<int> kind)
{
    Slot& slot = _slots[position];
    // An edit extends the last step only when it has the same non-null kind and there is a step to
    // extend; typing "A" then "Ab" into the name pushes one project, so one undo goes back to
    // before "A".
    const bool continues = kind && slot.lastEditKind == kind && !slot.undo.empty();
    if (!continues) {
        slot.undo.push_back(_projects[position]);
        // Past rememberedSteps the oldest step is dropped.
        if (slot.undo.size() > rememberedSteps)
            slot.undo.erase(slot.undo.begin());
    }
    // Any new edit makes redo meaningless, so it is emptied.
    slot.redo.clear();
    slot.lastEditKind = kind;
    // The last save's report no longer describes what is shown once anything changes.
    slot.lastSave.reset();
    replaceProject(_projects[position], replacement);
}

// Puts a project just read from disk in the entry's place: it has no pending
// edits, so there is nothing to undo and nothing changed on disk.
void AvailableProjects::putRead(size_t position, const ProjectPtr& project)
{
    Slot& slot = _slots[position];
    // Null when the project did not open, which later tells checkDisk to try opening it again.
    slot.asRead = std::dynamic_pointer_cast<const ValidProject>(project);
    slot.undo.clear();
    slot.redo.clear();
    slot.lastEditKind.reset();
    slot.changedOnDisk.clear();
    slot.keepingEdits = false;
    slot.lastSave.reset();
    replaceProject(_projects[position], project);
}

void AvailableProjects::edit(const ProjectPtr& project, const ProjectEdit& edit)
{
    const size_t position = positionFor(project);
    const ProjectPtr current = _projects[position];
    const auto* valid = dynamic_cast<const ValidProject*>(current.get());
    if (!valid)
        throw Error("cannot edit " + current->name() + ": it did not open");
    // Edits made while a save runs are recorded so finishSave can apply them again on the reloaded
    // project.
    if (_slots[position].saving)
        _slots[position].editsDuringSave.push_back(edit);
    // applyEdit builds a new project; step keeps the old one in undo.
    step(position, applyEdit(*valid, edit), editKind(edit));
}

void AvailableProjects::edit(const ProjectPtr& project, const std::vector<ProjectEdit>& edits)
{
    if (edits.empty())
        return;
    const size_t position = positionFor(project);
    const ProjectPtr current = _projects[position];
    auto edited = std::dynamic_pointer_cast<const ValidProject>(current);
    if (!edited)
        throw Error("cannot edit " + current->name() + ": it did not open");
    // All are applied before the list changes, so one that fails leaves it as it was.
    for (const ProjectEdit& one : edits)
        edited = applyEdit(*edited, one);
    if (_slots[position].saving)
        _slots[position].editsDuringSave.insert(_slots[position].editsDuringSave.end(), edits.begin(), edits.end());
    // A batch has no kind, so it is always a step of its own.
    step(position, edited, std::nullopt);
}

std::shared_ptr<const ValidProject> AvailableProjects::asRead(const ProjectPtr& project) const
{
    const std::optional<size_t> position = positionOf(project);
    return position ? _slots[*position].asRead : nullptr;
}

void AvailableProjects::revert(const ProjectPtr& project)
{
    const size_t position = positionFor(project);
    Slot& slot = _slots[position];
    // Nothing to do while saving, when the folder did not open, or when the current project
    // already is the one read.
    if (slot.saving || !slot.asRead || _projects[position] == slot.asRead)
        return;
    slot.editsDuringSave.clear();
    // Revert is itself a step, so undo brings the edits back.
    step(position, slot.asRead, std::nullopt);
}

void AvailableProjects::undo(const ProjectPtr& project)
{
    const size_t position = positionFor(project);
    Slot& slot = _slots[position];
    // Undo moves the current project onto redo; redo is the same with the lists swapped.
    stepThroughHistory(position, slot.undo, slot.redo);
}

void AvailableProjects::redo(const ProjectPtr& project)
{
    const size_t position = positionFor(project);
    Slot& slot = _slots[position];
    stepThroughHistory(position, slot.redo, slot.undo);
}

void AvailableProjects::stepThroughHistory(size_t position, std::vector<ProjectPtr>& from, std::vector<ProjectPtr>& to)
{
    Slot& slot = _slots[position];
    // History is locked during a save, since the save ends by replacing the project with the
    // reloaded one.
    if (slot.saving || from.empty())
        return;
    const ProjectPtr next = from.back();
    from.pop_back();
    to.push_back(_projects[position]);
    // Cleared so the next edit after an undo or redo always starts a new step.
    slot.lastEditKind.reset();
    slot.lastSave.reset();
    replaceProject(_projects[position], next);
}

void AvailableProjects::reload(const ProjectPtr& project)
{
    const size_t position = positionFor(project);
    const std::string directory = folderOf(*_projects[position]);
    runOffThread<Opened>(
        this, [directory] { return openProject(directory); },
        [this, key = _slots[position].key](const Opened& fresh) {
            const std::optional<size_t> position = positionOfKey(key);
            // Skipped while a save runs; the save reads the project again when it ends.
            if (!position || _slots[*position].saving)
                return;
            _slots[*position].folderMissing = fresh.folderMissing;
            // putRead drops history and disk marks, since the fresh project has no pending edits.
            putRead(*position, fresh.project);
            watchFiles();
        });
}

void AvailableProjects::keepEdits(const ProjectPtr& project)
{
    Slot& slot = _slots[positionFor(project)];
    // Only a change on disk not yet answered can be kept; status then reports keepingEdits.
    if (slot.changedOnDisk.empty() || slot.keepingEdits)
        return;
    slot.keepingEdits = true;
    publish();
}

void AvailableProjects::save(const ProjectPtr& project, SaveDone done)
{
    // Every refusal is reported through `done` with its message.
    auto refuse = [&](const std::string& message) {
        if (done)
            done(message);
    };
    const std::optional<size_t> position = positionOf(project);
    if (!position)
        return refuse("project is no longer in the list");
    Slot& slot = _slots[*position];
    auto current = std::dynamic_pointer_cast<const ValidProject>(_projects[*position]);
    if (!current)
        return refuse("cannot save " + _projects[*position]->name() + ": it did not open");
    if (slot.saving)
        return refuse("a save of " + current->name() + " is already running");
    // With nothing pending, `done` is told of success and nothing is written.
    if (!current->hasEdits()) {
        if (done)
            done(std::nullopt);
        return;
    }

    // Set before publishing so views show the save at once and edits start being recorded.
    slot.saving = true;
    slot.editsDuringSave.clear();
    publish();
    runOffThread<SaveOutcome>(
        this,
        [current] {
            try {
                const SavePlan plan = planSave(*current);
                LauncherIconOutcome icons;
                auto reloaded = savePlanned(*current, plan, &icons);
                std::vector<std::string> messages = plan.messages;
                messages.insert(messages.end(), icons.messages.begin(), icons.messages.end());
                // The report counts the planned writes and the icon files and carries the plan's
                // messages followed by the icons'.
                return SaveOutcome{
                    std::move(reloaded), std::nullopt, {plan.writes.size(), icons.files.size(), std::move(messages)}};
            } catch (const std::exception& error) {
                // Any exception turns into an error text with no reloaded project.
                return SaveOutcome{nullptr, error.what(), {}};
            }
        },
        [this, key = slot.key, done = std::move(done)](const SaveOutcome& outcome) {
            finishSave(key, outcome.reloaded, outcome.error, outcome.report, done);
        });
}

void AvailableProjects::finishSave(EntryKey key, std::shared_ptr<const ValidProject> reloaded,
                                   std::optional<std::string> error, SaveReport report, const SaveDone& done)
{
    // Found by key, since the entry may have moved or left during the save.
    const std::optional<size_t> position = positionOfKey(key);
    if (!position) {
        // Closed while it saved: the files are written, there is no entry to show it.
        if (done)
            done(error);
        return;
    }
    Slot& slot = _slots[*position];
    slot.saving = false;
    // Moved out and then cleared, so the slot's vector is empty and in a known state.
    const std::vector<ProjectEdit> edits = std::move(slot.editsDuringSave);
    slot.editsDuringSave.clear();
    if (error || !reloaded) {
        // The edited project stays, with its pending values, so the user can apply again.
        slot.saveError = error;
        publish();
        if (done)
            done(error);
        return;
    }
    slot.saveError.reset();
    // putRead resets lastSave, so the report is set after it.
    putRead(*position, reloaded);
    slot.lastSave = report;
    // What the user typed while the save ran stays pending on the reloaded
    // project, as one step that undo can take back.
    if (!edits.empty()) {
        std::shared_ptr<const ValidProject> edited = reloaded;
        for (const ProjectEdit& edit : edits)
            edited = applyEdit(*edited, edit);
        // Without a kind this is always a fresh step, and its undo goes back to the project as
        // saved.
        step(*position, edited, std::nullopt);
    }
    watchFiles();
    if (done)
        done(std::nullopt);
}

AvailableProjects::EntryStatus AvailableProjects::status(EntryKey key) const
{
    const std::optional<size_t> position = positionOfKey(key);
    // An unknown key gives a default status.
    if (!position)
        return {};
    const Slot& slot = _slots[*position];
    return {
        .saving = slot.saving,
        .saveError = slot.saveError,
        .folderMissing = slot.folderMissing,
        .changedOnDisk = slot.changedOnDisk,
        .keepingEdits = slot.keepingEdits,
        .canUndo = !slot.saving && !slot.undo.empty(),
        .canRedo = !slot.saving && !slot.redo.empty(),
        .lastSave = slot.lastSave,
    };
}

bool AvailableProjects::isSaving(size_t position) const
{
    // A position past the end reads as not saving.
    return position < _slots.size() && _slots[position].saving;
}

std::optional<std::string> AvailableProjects::saveError(size_t position) const
{
    return position < _slots.size() ? _slots[position].saveError : std::nullopt;
}

// Watches each project's folder and the folder that holds it (to see it go
// or come back), and each settings file of the open projects and the folder
// that holds it: a file replaced by a rename is a new file, which the watcher of the old
// one no longer sees, but its folder does. Called after every change of the
// list's files, it also takes up files that came back.
void AvailableProjects::watchFiles()
{
    // The full wanted set is built on each call and compared with what the watcher holds, so only
    // the difference is removed and added.
    QStringList wanted;
    for (size_t i = 0; i < _slots.size(); ++i) {
        const Slot& slot = _slots[i];
        for (const std::string& folder : folderAndParent(folderOf(*_projects[i])))
            wanted << QString::fromStdString(folder);
        // An entry that did not open has no settings files to watch, only its folders.
        if (!slot.asRead)
            continue;
        for (const std::string& file : settingsFiles(*slot.asRead)) {
            const std::string path = absolute(slot.asRead->directory(), file);
            wanted << QString::fromStdString(path)
                   << QString::fromStdString(std::filesystem::path(path).parent_path().string());
        }
    }
    wanted.removeDuplicates();
    // Everything the watcher holds, files and folders alike.
    QStringList watched = _watcher.files() + _watcher.directories();
    QStringList unwanted;
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            unwanted << path;
    }
    if (!unwanted.isEmpty())
        _watcher.removePaths(unwanted);
    QStringList missing;
    for (const QString& path : wanted) {
        if (!watched.contains(path))
            missing << path;
    }
    if (!missing.isEmpty())
        _watcher.addPaths(missing);  // a file that is gone just stays unwatched until it is back
}

void AvailableProjects::filesTouched(const QString& path)
{
    const std::string touched = path.toStdString();
    for (size_t i = 0; i < _slots.size(); ++i) {
        const Slot& slot = _slots[i];
        const std::array<std::string, 2> folders = folderAndParent(folderOf(*_projects[i]));
        // A touch on the folder or the folder that holds it marks the entry without looking at its
        // files.
        if (touched == folders[0] || touched == folders[1]) {
            _touched.insert(slot.key);
            continue;
        }
        if (!slot.asRead)
            continue;
        for (const std::string& file : settingsFiles(*slot.asRead)) {
            const std::string watched = absolute(slot.asRead->directory(), file);
            // Any change in a folder that holds a settings file marks the entry, even one to an
            // unrelated file; the check then finds out what really changed.
            if (watched == touched || std::filesystem::path(watched).parent_path().string() == touched) {
                _touched.insert(slot.key);
                break;
            }
        }
    }
    if (!_touched.empty())
        _settle.start();
}

void AvailableProjects::openAgain(EntryKey key)
{
    const std::optional<size_t> position = positionOfKey(key);
    if (!position)
        return;
    const std::string directory = folderOf(*_projects[*position]);
    runOffThread<Opened>(this, [directory] { return openProject(directory); }, [this, key](const Opened& opened) {
        const std::optional<size_t> position = positionOfKey(key);
        // Only for entries that still did not open; one read meanwhile is left alone.
        if (!position || _slots[*position].asRead)
            return;
        const auto* before = dynamic_cast<const InvalidProject*>(_projects[*position].get());
        const auto* now = dynamic_cast<const InvalidProject*>(opened.project.get());
        // Only news is told: the folder opens now, or fails otherwise.
        if (now && before && now->reason() == before->reason() &&
            opened.folderMissing == _slots[*position].folderMissing)
            return;
        _slots[*position].folderMissing = opened.folderMissing;
        putRead(*position, opened.project);
        watchFiles();
    });
}

void AvailableProjects::checkDisk(EntryKey key)
{
    const std::optional<size_t> position = positionOfKey(key);
    if (!position)
        return;
    Slot& slot = _slots[*position];
    // An entry that did not open is tried again instead of being compared file by file.
    if (!slot.asRead) {
        openAgain(key);
        return;
    }
    if (slot.saving)
        return;  // a save reads the project again when it ends
    if (slot.checking) {
        // One check runs at a time per entry; touches during it set checkAgain, and one more check
        // runs when it ends.
        slot.checkAgain = true;
        return;
    }
    slot.checking = true;
    // Kept so the result can tell whether the entry was read again while the check ran.
    const std::shared_ptr<const ValidProject> read = slot.asRead;
    runOffThread<DiskCheck>(
        this,
        [read] {
            DiskCheck check{filesChangedOnDisk(*read), 0, nullptr};
            if (!check.changed.empty()) {
                Opened opened = openProject(read->directory());
                check.fresh = std::move(opened.project);
                check.folderMissing = opened.folderMissing;
                std::string texts;
                for (const std::string& file : check.changed) {
                    try {
                        // A read failure's text goes in as well, so a change in whether a file can
                        // be read also changes the digest.
                        texts += readFile(read->directory(), file);
                    } catch (const std::exception& error) {
                        texts += error.what();
                    }
                    // A NUL between texts keeps "ab" then "c" from hashing the same as "a" then
                    // "bc".
                    texts += '\0';
                }
                // The digest tells a second change to the same files from the first, so it is
                // reported again.
                check.digest = std::hash<std::string>{}(texts);
            }
            return check;
        },
        [this, key, read](const DiskCheck& check) {
            const std::optional<size_t> position = positionOfKey(key);
            if (!position)
                return;
            Slot& slot = _slots[*position];
            slot.checking = false;
            const bool again = std::exchange(slot.checkAgain, false);
            if (slot.asRead != read || slot.saving) {
                // Read or saved again meanwhile: what was checked is out of date.
            } else if (check.changed.empty()) {
                // Nothing differs now, so any earlier mark is cleared and the clearing published.
                if (!slot.changedOnDisk.empty()) {
                    slot.changedOnDisk.clear();
                    slot.keepingEdits = false;
                    publish();
                }
            } else if (const auto* current = dynamic_cast<const ValidProject*>(_projects[*position].get());
                       current && !current->hasEdits()) {
                slot.folderMissing = check.folderMissing;
                putRead(*position, check.fresh);
            } else if (slot.changedOnDisk != check.changed || slot.changedDigest != check.digest) {
                // Each new change is told again, even after the user kept the edits.
                slot.changedOnDisk = check.changed;
                slot.changedDigest = check.digest;
                slot.keepingEdits = false;
                publish();
            }
            watchFiles();
            // A touch arrived during this check, so one more check runs now.
            if (again)
                checkDisk(key);
        });
}

std::optional<std::string> projectOneLevelDown(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // A folder that itself holds pubspec.yaml needs no suggestion.
    if (fs::exists(fs::path(folder) / "pubspec.yaml", error))
        return std::nullopt;
    std::optional<std::string> found;
    fs::directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
        return std::nullopt;
    for (const fs::directory_entry& entry : entries) {
        std::error_code entryError;
        // Each direct subfolder holding a regular pubspec.yaml file counts.
        if (!entry.is_directory(entryError) || !fs::is_regular_file(entry.path() / "pubspec.yaml", entryError))
            continue;
        if (found)
            return std::nullopt;  // more than one: the user chooses with Open
        found = entry.path().string();
    }
    // The only such subfolder, or nullopt when there is none.
    return found;
}

std::optional<std::string> fileNamedInReason(const InvalidProject& project)
{
    namespace fs = std::filesystem;
    // Paths in a reason are relative to the folder and stand between spaces,
    // maybe followed by a colon or a comma.
    std::string word;
    const std::string& reason = project.reason();
    // Runs one past the end with a space standing in, so the last word is handled like the others.
    for (size_t i = 0; i <= reason.size(); ++i) {
        const char c = i < reason.size() ? reason[i] : ' ';
        // Spaces and parentheses end a word; any other character extends it.
        if (c != ' ' && c != '(' && c != ')') {
            word += c;
            continue;
        }
        // Trailing colons, commas and dots are stripped: "ios/Runner/Info.plist:" becomes
        // "ios/Runner/Info.plist".
        while (!word.empty() && (word.back() == ':' || word.back() == ',' || word.back() == '.'))
            word.pop_back();
        // Only words with a dot are tried, joined to the project's path; the first that is a
        // regular file is returned, normalized.
        if (word.find('.') != std::string::npos) {
            std::error_code error;
            const fs::path path = fs::path(project.path()) / word;
            if (fs::is_regular_file(path, error))
                return path.lexically_normal().string();
        }
        word.clear();
    }
    return std::nullopt;
}

}  // namespace lockstep

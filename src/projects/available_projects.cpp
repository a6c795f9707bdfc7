#include "projects/available_projects.h"

#include "error.h"
#include "projects/save.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace lockstep {

namespace {

// How many earlier occupants of a place are remembered, so that an edit
// made with a project a view drew a while ago still finds its place.
constexpr size_t rememberedPredecessors = 256;

struct SaveOutcome {
    std::shared_ptr<const ValidProject> reloaded;
    std::optional<std::string> error;
};

// Runs `work` on the worker pool and hands its result to `then` on the
// thread of `context`.
template <typename Result, typename Work, typename Then>
void runOffThread(QObject* context, Work work, Then then)
{
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

}  // namespace

AvailableProjects::AvailableProjects(QObject* parent)
    : QObject(parent)
{
}

AvailableProjects::~AvailableProjects() = default;

void AvailableProjects::listen(QObject* context, Listener listener)
{
    _subscriptions.push_back({context, std::move(listener), _published});
}

void AvailableProjects::publish()
{
    const quint64 number = ++_published;
    auto copy = std::make_shared<const ProjectList>(_projects);
    QMetaObject::invokeMethod(
        this,
        [this, number, copy] {
            std::erase_if(_subscriptions, [](const Subscription& s) { return s.context.isNull(); });
            // A listener may start or stop listening while being told.
            const std::vector<Subscription> subscriptions = _subscriptions;
            for (const Subscription& subscription : subscriptions) {
                if (subscription.since < number && !subscription.context.isNull())
                    subscription.listener(*copy);
            }
        },
        Qt::QueuedConnection);
}

void AvailableProjects::add(const std::string& path, AddDone done)
{
    runOffThread<ProjectPtr>(
        this, [path] { return projectFromDir(path); },
        [this, done = std::move(done)](const ProjectPtr& project) {
            _projects.push_back(project);
            _slots.emplace_back();
            publish();
            if (done)
                done(static_cast<int>(_projects.size()));
        });
}

std::optional<size_t> AvailableProjects::positionOf(const ProjectPtr& project) const
{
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

void AvailableProjects::replaceProject(const ProjectPtr& old, const ProjectPtr& replacement)
{
    for (size_t i = 0; i < _projects.size(); ++i) {
        if (_projects[i] != old)
            continue;
        auto& predecessors = _slots[i].predecessors;
        std::erase_if(predecessors, [](const std::weak_ptr<const Project>& p) { return p.expired(); });
        predecessors.push_front(old);
        if (predecessors.size() > rememberedPredecessors)
            predecessors.pop_back();
        _projects[i] = replacement;
        publish();
        return;
    }
    throw Error("project is no longer in the list");
}

void AvailableProjects::edit(const ProjectPtr& project, const ProjectEdit& edit)
{
    const std::optional<size_t> position = positionOf(project);
    if (!position)
        throw Error("project is no longer in the list");
    const ProjectPtr current = _projects[*position];
    const auto* valid = dynamic_cast<const ValidProject*>(current.get());
    if (!valid)
        throw Error("cannot edit " + current->name() + ": it did not open");
    if (_slots[*position].saving)
        _slots[*position].editsDuringSave.push_back(edit);
    replaceProject(current, applyEdit(*valid, edit));
}

void AvailableProjects::save(const ProjectPtr& project, SaveDone done)
{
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
    if (!current->hasEdits()) {
        if (done)
            done(std::nullopt);
        return;
    }

    slot.saving = true;
    slot.editsDuringSave.clear();
    publish();
    runOffThread<SaveOutcome>(
        this,
        [current] {
            try {
                return SaveOutcome{saveProject(*current), std::nullopt};
            } catch (const std::exception& error) {
                return SaveOutcome{nullptr, error.what()};
            }
        },
        [this, position = *position, done = std::move(done)](const SaveOutcome& outcome) {
            finishSave(position, outcome.reloaded, outcome.error, done);
        });
}

void AvailableProjects::finishSave(size_t position, std::shared_ptr<const ValidProject> reloaded,
                                   std::optional<std::string> error, const SaveDone& done)
{
    Slot& slot = _slots[position];
    slot.saving = false;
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
    // What the user typed while the save ran stays pending on the reloaded project.
    for (const ProjectEdit& edit : edits)
        reloaded = applyEdit(*reloaded, edit);
    replaceProject(_projects[position], reloaded);
    if (done)
        done(std::nullopt);
}

bool AvailableProjects::isSaving(size_t position) const
{
    return position < _slots.size() && _slots[position].saving;
}

std::optional<std::string> AvailableProjects::saveError(size_t position) const
{
    return position < _slots.size() ? _slots[position].saveError : std::nullopt;
}

}  // namespace lockstep

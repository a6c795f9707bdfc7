#include "ui/main_window.h"

#include "projects/recent_projects.h"
#include "ui/about_box.h"
#include "ui/glyph.h"
#include "ui/project_settings_form.h"
#include "ui/sidebar_delegate.h"
#include "ui/sidebar_entries.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lockstep {

namespace {

std::optional<QString> pickFolderWithDialog(QWidget* parent)
{
    const QString folder = QFileDialog::getExistingDirectory(parent);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

QString pathOf(const Project& project)
{
    return QString::fromStdString(folderOf(project));
}

// The pane of a folder that did not open: what and why, in the centre, and
// the way out of the sidebar.
QWidget* invalidPane(const InvalidProject& project, bool folderMissing, QPushButton* remove)
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("invalidPane"));
    auto* layout = new QVBoxLayout(pane);
    auto* line = new QLabel(QStringLiteral("Error loading ") + QString::fromStdString(project.path()));
    line->setObjectName(QStringLiteral("errorLine"));
    auto* reason =
        new QLabel(folderMissing ? QStringLiteral("folder not found") : QString::fromStdString(project.reason()));
    reason->setObjectName(QStringLiteral("errorReason"));
    reason->setWordWrap(true);
    reason->setAlignment(Qt::AlignHCenter);
    reason->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel* label : {line, reason})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addStretch();
    line->setAlignment(Qt::AlignHCenter);
    layout->addWidget(line);
    layout->addWidget(reason);
    layout->addSpacing(12);
    layout->addWidget(remove, 0, Qt::AlignHCenter);
    layout->addStretch();
    return pane;
}

}  // namespace

MainWindow::MainWindow(AvailableProjects& projects, QWidget* parent)
    : QWidget(parent)
    , _projects(projects)
    , _pickFolder(pickFolderWithDialog)
    , _sidebar(new QListWidget)
    , _panes(new QStackedWidget)
    , _recentList(new QListWidget)
    , _recentTitle(new QLabel(QStringLiteral("Recent Projects")))
{
    _sidebar->setObjectName(QStringLiteral("sidebar"));
    _sidebar->setAccessibleName(QStringLiteral("Projects"));
    _sidebar->setMinimumWidth(200);
    _sidebar->setFrameShape(QFrame::NoFrame);
    _sidebar->setIconSize(QSize(16, 16));
    _sidebar->setItemDelegate(new SidebarDelegate(_sidebar));
    _sidebar->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* home = new QListWidgetItem(glyphIcon(Glyph::house), QStringLiteral("Home"));
    _sidebar->addItem(home);

    // The home pane: recent folders to open with one click, and the ways to open others.
    auto* open = new QPushButton(QStringLiteral("Open Project"));
    open->setObjectName(QStringLiteral("openProject"));
    open->setAccessibleName(QStringLiteral("Open Project"));
    auto* hint = new QLabel(QStringLiteral("or drop a project folder on this window"));
    hint->setObjectName(QStringLiteral("dropHint"));
    hint->setForegroundRole(QPalette::PlaceholderText);
    _recentTitle->setObjectName(QStringLiteral("recentTitle"));
    QFont titleFont = _recentTitle->font();
    titleFont.setBold(true);
    _recentTitle->setFont(titleFont);
    _recentList->setObjectName(QStringLiteral("recentProjects"));
    _recentList->setAccessibleName(QStringLiteral("Recent Projects"));
    _recentList->setItemDelegate(new SidebarDelegate(_recentList));
    _recentList->setIconSize(QSize(16, 16));
    _recentList->setMaximumWidth(460);
    _recentList->setMinimumWidth(320);
    _recentList->setToolTip(QStringLiteral("Click a folder to open it"));
    auto* homePane = new QWidget;
    homePane->setObjectName(QStringLiteral("homePane"));
    auto* homeLayout = new QVBoxLayout(homePane);
    homeLayout->addStretch(1);
    homeLayout->addWidget(_recentTitle, 0, Qt::AlignHCenter);
    homeLayout->addWidget(_recentList, 3, Qt::AlignHCenter);
    homeLayout->addSpacing(16);
    homeLayout->addWidget(open, 0, Qt::AlignHCenter);
    homeLayout->addWidget(hint, 0, Qt::AlignHCenter);
    homeLayout->addStretch(1);
    _recentTitle->hide();
    _recentList->hide();
    _panes->addWidget(homePane);

    auto* splitter = new QSplitter;
    splitter->addWidget(_sidebar);
    splitter->addWidget(_panes);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    splitter->setSizes({220, 680});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    layout->setMenuBar(menuBarWithAbout(this));

    connect(_sidebar, &QListWidget::currentRowChanged, _panes, &QStackedWidget::setCurrentIndex);
    connect(_sidebar, &QWidget::customContextMenuRequested, this, &MainWindow::showSidebarMenu);
    connect(_recentList, &QListWidget::itemClicked, this, &MainWindow::openRecent);
    connect(_recentList, &QListWidget::itemActivated, this, &MainWindow::openRecent);
    connect(open, &QPushButton::clicked, this, &MainWindow::openProject);
    connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this, &MainWindow::openProject);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &MainWindow::applySelected);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this), &QShortcut::activated, this, [this] {
        if (ProjectSettingsForm* form = selectedForm())
            form->review();
    });
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this, [this] {
        if (ProjectSettingsForm* form = selectedForm())
            form->undo();
    });
    connect(new QShortcut(QKeySequence::Redo, this), &QShortcut::activated, this, [this] {
        if (ProjectSettingsForm* form = selectedForm())
            form->redo();
    });
    // Shift+Ctrl+Z is redo everywhere, also where the platform's redo is another key.
    if (!QKeySequence::keyBindings(QKeySequence::Redo).contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z))) {
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this), &QShortcut::activated, this,
                [this] {
                    if (ProjectSettingsForm* form = selectedForm())
                        form->redo();
                });
    }
    auto* remove = new QShortcut(QKeySequence::Delete, _sidebar, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { removeEntry(selectedIndex()); });
    auto* removeBack = new QShortcut(QKeySequence(Qt::Key_Backspace), _sidebar, nullptr, nullptr, Qt::WidgetShortcut);
    connect(removeBack, &QShortcut::activated, this, [this] { removeEntry(selectedIndex()); });
    setAcceptDrops(true);
    select(0);

    draw(_projects.projects(), _projects.keys());
    _projects.listen(this, [this](const ProjectList& list, const std::vector<EntryKey>& keys) { draw(list, keys); });
}

MainWindow::~MainWindow() = default;

void MainWindow::setRecentProjects(RecentProjects* recent)
{
    _recent = recent;
    showRecent();
}

int MainWindow::selectedIndex() const
{
    return _sidebar->currentRow();
}

void MainWindow::select(int index)
{
    if (index >= 0 && index < _sidebar->count())
        _sidebar->setCurrentRow(index);
}

ProjectSettingsForm* MainWindow::selectedForm() const
{
    return qobject_cast<ProjectSettingsForm*>(_panes->currentWidget());
}

void MainWindow::draw(const ProjectList& list, const std::vector<EntryKey>& keys)
{
    // A keystroke changes one project: only its form and its entry follow it.
    // Any other change of the entries (added, removed, reordered) redraws all,
    // since an entry's subtitle depends on the others' folders.
    const bool sameEntries = keys == _paneKeys;
    const ProjectList previous = std::exchange(_drawn, list);
    // Entries that were closed take their panes with them; the others keep theirs.
    for (int i = int(_paneKeys.size()) - 1; i >= 0; --i) {
        if (std::find(keys.begin(), keys.end(), _paneKeys[size_t(i)]) != keys.end())
            continue;
        QWidget* pane = _panes->widget(i + 1);
        _panes->removeWidget(pane);
        pane->deleteLater();
        delete _sidebar->takeItem(i + 1);
        _paneKeys.erase(_paneKeys.begin() + i);
    }

    std::vector<AvailableProjects::EntryStatus> statuses;
    for (const EntryKey key : keys)
        statuses.push_back(_projects.status(key));
    const auto changed = [&](size_t i) {
        return !sameEntries || previous[i] != list[i] || _drawnStatuses[i] != statuses[i];
    };
    bool anyChanged = false;
    for (size_t i = 0; i < list.size(); ++i)
        anyChanged = anyChanged || changed(i);
    const std::vector<SidebarEntry> entries = anyChanged ? sidebarEntries(list, statuses) : std::vector<SidebarEntry>{};
    for (size_t i = 0; i < list.size(); ++i) {
        if (!changed(i))
            continue;
        const int row = static_cast<int>(i) + 1;
        const auto valid = std::dynamic_pointer_cast<const ValidProject>(list[i]);
        if (i >= _paneKeys.size()) {
            _paneKeys.push_back(keys[i]);
            _panes->addWidget(new QWidget);
            _sidebar->addItem(new QListWidgetItem);
        }
        // A folder loaded again can have turned valid or invalid: its pane follows.
        QWidget* pane = _panes->widget(row);
        auto* form = qobject_cast<ProjectSettingsForm*>(pane);
        const bool invalidShown = pane->objectName() == QStringLiteral("invalidPane");
        if ((valid && !form) || (!valid && !invalidShown)) {
            QWidget* replacement = nullptr;
            if (valid) {
                replacement = form = new ProjectSettingsForm(_projects, _iconCache);
            } else {
                auto* remove = new QPushButton(QStringLiteral("Remove from Sidebar"));
                remove->setObjectName(QStringLiteral("removeEntry"));
                connect(remove, &QPushButton::clicked, this, [this, key = keys[i]] {
                    const auto at = std::find(_paneKeys.begin(), _paneKeys.end(), key);
                    if (at != _paneKeys.end())
                        removeEntry(int(at - _paneKeys.begin()) + 1);
                });
                replacement =
                    invalidPane(static_cast<const InvalidProject&>(*list[i]), statuses[i].folderMissing, remove);
                form = nullptr;  // the form of a project that no longer opens goes with its pane
            }
            const bool current = _panes->currentIndex() == row;
            _panes->insertWidget(row, replacement);
            _panes->removeWidget(pane);
            pane->deleteLater();
            if (current)
                _panes->setCurrentIndex(row);
        }
        if (form)
            form->setProject(valid, statuses[i]);

        QListWidgetItem* item = _sidebar->item(row);
        const SidebarEntry& entry = entries[i];
        item->setText(entry.title);
        item->setData(SidebarDelegate::subtitleRole, entry.subtitle);
        item->setToolTip(entry.toolTip);
        if (item->data(SidebarDelegate::validRole) != QVariant(entry.valid)) {
            item->setData(SidebarDelegate::validRole, entry.valid);
            item->setIcon(glyphIcon(entry.valid ? Glyph::folder : Glyph::error));
        }
        item->setData(SidebarDelegate::pendingRole, entry.pending);
        item->setData(SidebarDelegate::failedRole, entry.failed);
    }
    _drawnStatuses = std::move(statuses);
    _panes->setCurrentIndex(_sidebar->currentRow());
    // The remembered folders change only with the entries, never with a keystroke.
    if (_recent && !sameEntries) {
        QStringList folders;
        for (const ProjectPtr& project : list)
            folders << pathOf(*project);
        if (!_reopening)
            _recent->setOpenFolders(folders);
        showRecent();
    }
}

void MainWindow::showRecent()
{
    const QStringList folders = _recent ? _recent->recentFolders() : QStringList();
    QStringList shown;
    for (int i = 0; i < _recentList->count(); ++i)
        shown << _recentList->item(i)->toolTip();
    if (shown == folders)
        return;
    _recentList->clear();
    for (const QString& folder : folders) {
        auto* item = new QListWidgetItem(glyphIcon(Glyph::folder), folderName(folder));
        item->setData(SidebarDelegate::subtitleRole, folder);
        item->setToolTip(folder);
        _recentList->addItem(item);
    }
    _recentTitle->setVisible(!folders.isEmpty());
    _recentList->setVisible(!folders.isEmpty());
}

void MainWindow::openRecent(QListWidgetItem* item)
{
    const QString folder = item->toolTip();
    for (size_t i = 0; i < _drawn.size(); ++i) {
        if (pathOf(*_drawn[i]) == folder) {
            select(int(i) + 1);
            return;
        }
    }
    openFolders({folder.toStdString()});
}

void MainWindow::showSidebarMenu(const QPoint& position)
{
    const int row = _sidebar->indexAt(position).row();
    if (row < 1)
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sidebarMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(QStringLiteral("Remove from Sidebar"));
    remove->setObjectName(QStringLiteral("removeFromSidebar"));
    connect(remove, &QAction::triggered, this, [this, key = _paneKeys[size_t(row - 1)]] {
        const auto at = std::find(_paneKeys.begin(), _paneKeys.end(), key);
        if (at != _paneKeys.end())
            removeEntry(int(at - _paneKeys.begin()) + 1);
    });
    menu->popup(_sidebar->viewport()->mapToGlobal(position));
}

void MainWindow::removeEntry(int index)
{
    if (index < 1 || index > int(_drawn.size()))
        return;
    // The list may be a step ahead of what is drawn; the entry is found by
    // the project drawn, or its successor.
    const ProjectPtr project = _drawn[size_t(index - 1)];
    if (selectedIndex() == index)
        select(index - 1);
    _projects.remove(project);
}

void MainWindow::openProject()
{
    if (const std::optional<QString> folder = _pickFolder(this))
        openFolders({folder->toStdString()});
}

void MainWindow::openFolders(std::vector<std::string> paths, bool selectEach)
{
    openChain(std::move(paths), selectEach, {});
}

void MainWindow::reopenRemembered()
{
    if (!_recent)
        return;
    std::vector<std::string> paths;
    for (const QString& folder : _recent->openFolders())
        paths.push_back(folder.toStdString());
    if (paths.empty())
        return;
    _reopening = true;
    openChain(std::move(paths), false, [this] {
        _reopening = false;
        QStringList folders;
        for (const ProjectPtr& project : _projects.projects())
            folders << pathOf(*project);
        _recent->setOpenFolders(folders);
        showRecent();
    });
}

void MainWindow::openChain(std::vector<std::string> paths, bool selectEach, std::function<void()> finished)
{
    if (paths.empty()) {
        if (finished)
            finished();
        return;
    }
    const std::string first = paths.front();
    paths.erase(paths.begin());
    if (selectEach && _recent)
        _recent->noteOpened(QString::fromStdString(first));
    _projects.add(first,
                  [this, selectEach, rest = std::move(paths), finished = std::move(finished)](int count) mutable {
                      // Selects the entry once it is drawn; the notification is queued
                      // before this callback, so it has arrived by the next turn.
                      QMetaObject::invokeMethod(
                          this,
                          [this, count, selectEach, rest = std::move(rest), finished = std::move(finished)]() mutable {
                              if (selectEach)
                                  select(count);
                              openChain(std::move(rest), selectEach, std::move(finished));
                          },
                          Qt::QueuedConnection);
                  });
}

void MainWindow::applySelected()
{
    if (ProjectSettingsForm* form = selectedForm())
        form->apply();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Whether a dropped path is a project is for the load to say, off this thread.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    }
    event->acceptProposedAction();
    openFolders(std::move(paths));
}

}  // namespace lockstep

/*
 * Builds the main window: a sidebar of Home and each open project, a stack of panes kept in step
 * with it, and the File, Edit and View menus. draw turns each notification from AvailableProjects
 * into rows and panes, and keeps _paneKeys, _drawn and _drawnStatuses parallel to sidebar rows 1
 * and up, row 0 being Home. Opening goes through openChain, one folder at a time; closing or
 * removing a project with edits goes through settlePending, which may save first. Removals are
 * stacked in _removed so Undo can put them back.
 */
#include "ui/main_window.h"

#include "projects/recent_projects.h"
#include "ui/about_box.h"
#include "ui/appearance.h"
#include "ui/glyph.h"
#include "ui/project_settings_form.h"
#include "ui/sidebar_delegate.h"
#include "ui/sidebar_entries.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace lockstep {

namespace {

// An empty result means the user cancelled.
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

// Apply is the default and Escape maps to Cancel; any result other than Apply or Discard, such as
// closing the box, counts as cancel.
MainWindow::PendingChoice askWithDialog(QWidget* parent, const QString& question, const QString& detail)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Lockstep"), question,
                    QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setInformativeText(detail);
    box.setDefaultButton(QMessageBox::Apply);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Apply: return MainWindow::PendingChoice::apply;
    case QMessageBox::Discard: return MainWindow::PendingChoice::discard;
    default: return MainWindow::PendingChoice::cancel;
    }
}

// The keys as the platform writes them, e.g. Ctrl+S on Windows and Linux for Save.
QString shortcutText(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::NativeText);
}

// Hands a local path to the desktop, which opens a folder in the file manager and a file in its
// default application.
void openLocal(const std::string& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

QPushButton* paneButton(const QString& text, const QString& name, const QString& toolTip)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    return button;
}

// The pane of a folder that did not open: what and why, in the centre, and
// what can be done: see the folder or the file that is wrong, try again,
// open the project found one level down, or take it out of the sidebar.
QWidget* invalidPane(const InvalidProject& project, bool folderMissing, const std::vector<QPushButton*>& buttons)
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("invalidPane"));
    auto* layout = new QVBoxLayout(pane);
    auto* line = new QLabel(QStringLiteral("Error loading ") + QString::fromStdString(project.path()));
    line->setObjectName(QStringLiteral("errorLine"));
    line->setWordWrap(true);
    auto* reason =
        new QLabel(folderMissing ? QStringLiteral("folder not found") : QString::fromStdString(project.reason()));
    reason->setObjectName(QStringLiteral("errorReason"));
    reason->setWordWrap(true);
    reason->setAlignment(Qt::AlignHCenter);
    useDimmedText(reason);
    // Plain text, so a path or reason is never read as markup; selectable for copying; ignored
    // horizontally, so a long path wraps instead of widening the pane.
    for (QLabel* label : {line, reason}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    layout->addStretch();
    line->setAlignment(Qt::AlignHCenter);
    layout->addWidget(line);
    layout->addWidget(reason);
    layout->addSpacing(12);
    // The buttons wrap onto a second row in a narrow pane.
    auto* rows = new QVBoxLayout;
    QHBoxLayout* row = nullptr;
    // Three buttons per row, each row centred between stretches; e.g. five buttons give a row of
    // three and a row of two.
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i % 3 == 0) {
            row = new QHBoxLayout;
            row->addStretch();
            rows->addLayout(row);
        }
        row->addWidget(buttons[i]);
        if (i % 3 == 2 || i + 1 == buttons.size())
            row->addStretch();
    }
    layout->addLayout(rows);
    layout->addStretch();
    return pane;
}

}  // namespace

// _pickFolder and _askPending hold the dialogs as functions, and the window reaches the dialogs
// only through them.
MainWindow::MainWindow(AvailableProjects& projects, QWidget* parent)
    : QWidget(parent)
    , _projects(projects)
    , _pickFolder(pickFolderWithDialog)
    , _askPending(askWithDialog)
    , _splitter(new QSplitter)
    , _sidebar(new QListWidget)
    , _panes(new QStackedWidget)
    , _recentList(new QListWidget)
    , _recentTitle(new QLabel(QStringLiteral("Recent Projects")))
{
    _sidebar->setObjectName(QStringLiteral("sidebar"));
    _sidebar->setAccessibleName(QStringLiteral("Projects"));
    _sidebar->setMinimumWidth(140);
    _sidebar->setFocusPolicy(Qt::StrongFocus);
    _sidebar->setToolTip(QStringLiteral("Delete or Backspace takes the selected project out of the sidebar"));
    _sidebar->setFrameShape(QFrame::NoFrame);
    _sidebar->setIconSize(QSize(16, 16));
    _sidebar->setItemDelegate(new SidebarDelegate(_sidebar));
    _sidebar->setContextMenuPolicy(Qt::CustomContextMenu);
    // Home is always row 0, so sidebar row i+1 and pane i+1 belong to project i.
    auto* home = new QListWidgetItem(glyphIcon(Glyph::house), QStringLiteral("Home"));
    _sidebar->addItem(home);

    // The home pane: recent folders to open with one click, and the ways to open others.
    auto* open = new QPushButton(QStringLiteral("Open Project"));
    open->setObjectName(QStringLiteral("openProject"));
    open->setAccessibleName(QStringLiteral("Open Project"));
    open->setToolTip(QStringLiteral("Open a project folder (%1)").arg(shortcutText(QKeySequence::Open)));
    auto* hint = new QLabel(QStringLiteral("or drop a project folder on this window"));
    hint->setObjectName(QStringLiteral("dropHint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    useDimmedText(hint);
    _recentTitle->setObjectName(QStringLiteral("recentTitle"));
    QFont titleFont = _recentTitle->font();
    titleFont.setBold(true);
    _recentTitle->setFont(titleFont);
    _recentList->setObjectName(QStringLiteral("recentProjects"));
    _recentList->setAccessibleName(QStringLiteral("Recent Projects"));
    _recentList->setItemDelegate(new SidebarDelegate(_recentList));
    _recentList->setIconSize(QSize(16, 16));
    _recentList->setMaximumWidth(460);
    _recentList->setMinimumWidth(200);
    _recentList->setContextMenuPolicy(Qt::CustomContextMenu);
    _recentList->setToolTip(QStringLiteral("Click a folder to open it; Delete forgets the selected one"));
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
    // Hidden until showRecent finds remembered folders.
    _recentTitle->hide();
    _recentList->hide();
    _panes->addWidget(homePane);

    // The sidebar can be dragged wider or narrower, and hidden from the View menu.
    _splitter->setObjectName(QStringLiteral("splitter"));
    _splitter->addWidget(_sidebar);
    _splitter->addWidget(_panes);
    // Only the panes grow with the window, and dragging can shrink neither side to nothing.
    _splitter->setStretchFactor(1, 1);
    _splitter->setCollapsible(0, false);
    _splitter->setCollapsible(1, false);
    _splitter->setSizes({200, 700});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_splitter);
    buildMenus();

    // The pane stack follows the sidebar row by index, which is why panes and rows must stay in
    // the same order.
    connect(_sidebar, &QListWidget::currentRowChanged, _panes, &QStackedWidget::setCurrentIndex);
    connect(_sidebar, &QWidget::customContextMenuRequested, this, &MainWindow::showSidebarMenu);
    connect(_recentList, &QListWidget::itemClicked, this, &MainWindow::openRecent);
    connect(_recentList, &QListWidget::itemActivated, this, &MainWindow::openRecent);
    connect(open, &QPushButton::clicked, this, &MainWindow::openProject);
    connect(_recentList, &QWidget::customContextMenuRequested, this, &MainWindow::showRecentMenu);
    // As a widget shortcut, Delete forgets a folder only while the recent list has focus.
    auto* forget = new QShortcut(QKeySequence::Delete, _recentList, nullptr, nullptr, Qt::WidgetShortcut);
    connect(forget, &QShortcut::activated, this, [this] {
        if (_recent && _recentList->currentItem()) {
            // The folder is kept in the item's UserRole; the shown text is only its name.
            _recent->forget(_recentList->currentItem()->data(Qt::UserRole).toString());
            showRecent();
        }
    });
    // Backspace removes the entry too, as Delete does where keyboards have no Delete key.
    auto* removeBack = new QShortcut(QKeySequence(Qt::Key_Backspace), _sidebar, nullptr, nullptr, Qt::WidgetShortcut);
    // Like Delete, Backspace acts only while the sidebar has focus, so it still deletes text in
    // inputs.
    connect(removeBack, &QShortcut::activated, this, [this] { removeEntry(selectedIndex()); });
    connect(_sidebar, &QListWidget::currentRowChanged, this, &MainWindow::updateActions);
    // The smallest window in which the form still reads: its titles above the inputs.
    setMinimumSize(542, 420);
    setAcceptDrops(true);
    // Home is selected first.
    select(0);

    // Draws the projects already known at once, then again on every notification; the listener is
    // tied to this window.
    draw(_projects.projects(), _projects.keys());
    _projects.listen(this, [this](const ProjectList& list, const std::vector<EntryKey>& keys) { draw(list, keys); });
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    // Gives each menu action an object name, shortcuts and a slot, and returns it for the actions
    // whose enabled state changes later.
    const auto add = [this](QMenu* menu, const QString& text, const QString& name, const QList<QKeySequence>& keys,
                            auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        action->setShortcuts(keys);
        // Also the window's own, so the keys work while the menu bar is hidden (macOS).
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    add(file, QStringLiteral("&Open Project\u2026"), QStringLiteral("openAction"), {QKeySequence::Open},
        [this] { openProject(); });
    // Filled now and again each time the menu opens, since folders can be remembered, forgotten or
    // vanish in between.
    _openRecent = file->addMenu(QStringLiteral("Open &Recent"));
    _openRecent->setObjectName(QStringLiteral("openRecentMenu"));
    connect(_openRecent, &QMenu::aboutToShow, this, &MainWindow::fillOpenRecent);
    fillOpenRecent();
    file->addSeparator();
    _apply = add(file, QStringLiteral("&Apply"), QStringLiteral("applyAction"), {QKeySequence::Save},
                 [this] { applySelected(); });
    _review = add(file, QStringLiteral("Re&view\u2026"), QStringLiteral("reviewAction"),
                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] {
                      if (ProjectSettingsForm* form = selectedForm())
                          form->review();
                  });
    _revert = add(file, QStringLiteral("Re&vert"), QStringLiteral("revertAction"), {}, [this] {
        if (ProjectSettingsForm* form = selectedForm())
            form->revert();
    });
    // Only the menu text changes; the object name stays revertAction.
    _revert->setText(QStringLiteral("Revert &Changes"));
    file->addSeparator();
    _exportIdentity =
        add(file, QStringLiteral("&Export Identity\u2026"), QStringLiteral("exportIdentityAction"), {}, [this] {
            if (ProjectSettingsForm* form = selectedForm())
                form->exportIdentity();
        });
    _applyIdentity =
        add(file, QStringLiteral("Apply &Identity\u2026"), QStringLiteral("applyIdentityAction"), {}, [this] {
            if (ProjectSettingsForm* form = selectedForm())
                form->applyIdentity();
        });
    file->addSeparator();
    // Delete and Backspace act in the sidebar only: in an input they delete text.
    _remove = file->addAction(QStringLiteral("Remove from &Sidebar"));
    _remove->setObjectName(QStringLiteral("removeAction"));
    _remove->setShortcuts({QKeySequence::Delete});
    _remove->setShortcutContext(Qt::WidgetShortcut);
    _sidebar->addAction(_remove);
    connect(_remove, &QAction::triggered, this, [this] { removeEntry(selectedIndex()); });
    add(file, QStringLiteral("&Close Window"), QStringLiteral("closeAction"), {QKeySequence::Close},
        [this] { close(); });
    QAction* quit =
        add(file, QStringLiteral("&Quit"), QStringLiteral("quitAction"), {QKeySequence::Quit}, [this] { close(); });
    quit->setMenuRole(QAction::QuitRole);
    // Ctrl+Q where the platform names no quit key.
    if (QKeySequence::keyBindings(QKeySequence::Quit).isEmpty())
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    // Shift+Ctrl+Z is redo everywhere, also where the platform's redo is another key.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)))
        redoKeys << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    _undo = add(edit, QStringLiteral("&Undo"), QStringLiteral("undoAction"), {QKeySequence::Undo}, [this] { undo(); });
    _redo = add(edit, QStringLiteral("&Redo"), QStringLiteral("redoAction"), redoKeys, [this] { redo(); });
    connect(edit, &QMenu::aboutToShow, this, &MainWindow::updateActions);

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    _showSidebar = add(view, QStringLiteral("Show &Sidebar"), QStringLiteral("showSidebarAction"),
                       {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)}, [this](bool shown) { setSidebarShown(shown); });
    _showSidebar->setCheckable(true);
    _showSidebar->setChecked(true);

    addHelpMenu(bar, this);
    // The constructor's horizontal layout exists by now, so the bar is set on it and stands above
    // the splitter.
    static_cast<QHBoxLayout*>(layout())->setMenuBar(bar);
    updateActions();
}

void MainWindow::fillOpenRecent()
{
    // Rebuilt from scratch each time.
    _openRecent->clear();
    const QStringList folders = _recent ? _recent->recentFolders() : QStringList();
    bool anyGone = false;
    for (const QString& folder : folders) {
        // E.g. a folder deleted since it was remembered shows with " (not found)" and cannot be
        // chosen.
        const bool gone = !RecentProjects::exists(folder);
        anyGone = anyGone || gone;
        QAction* action = _openRecent->addAction(gone ? folder + QStringLiteral(" (not found)") : folder);
        action->setEnabled(!gone);
        connect(action, &QAction::triggered, this, [this, folder] {
            // A folder already open is selected rather than opened twice; sameFolder decides
            // whether two paths are the same folder.
            for (size_t i = 0; i < _drawn.size(); ++i) {
                if (RecentProjects::sameFolder(pathOf(*_drawn[i]), folder)) {
                    select(int(i) + 1);
                    return;
                }
            }
            openFolders({folder.toStdString()});
        });
    }
    if (anyGone) {
        _openRecent->addSeparator();
        QAction* forget = _openRecent->addAction(QStringLiteral("Forget Folders Not Found"));
        forget->setObjectName(QStringLiteral("forgetGone"));
        connect(forget, &QAction::triggered, this, [this] {
            if (_recent) {
                _recent->forgetGone();
                showRecent();
            }
        });
    }
    // With nothing remembered the submenu is disabled.
    _openRecent->setEnabled(!folders.isEmpty());
}

void MainWindow::updateActions()
{
    ProjectSettingsForm* form = selectedForm();
    // Apply and Review both need something to apply.
    _apply->setEnabled(form && form->canApply());
    _review->setEnabled(form && form->canApply());
    _revert->setEnabled(form && form->canRevert());
    _exportIdentity->setEnabled(form && form->project());
    _applyIdentity->setEnabled(form && form->project());
    // Home (row 0) cannot be removed, nor can anything when no row is selected (-1).
    _remove->setEnabled(selectedIndex() >= 1);
    const bool undoRemove = canUndoRemove();
    _undo->setText(undoRemove ? QStringLiteral("&Undo Remove from Sidebar") : QStringLiteral("&Undo"));
    // The status comes from the selected form's project's position in the list; with no project or
    // no position a default-constructed status is used.
    const std::optional<size_t> position =
        form && form->project() ? _projects.positionOf(form->project()) : std::nullopt;
    const AvailableProjects::EntryStatus status =
        position ? _projects.status(_projects.keys()[*position]) : AvailableProjects::EntryStatus{};
    // Undo is also enabled by a removal it can take back, while Redo follows only the project.
    _undo->setEnabled(undoRemove || status.canUndo);
    _redo->setEnabled(status.canRedo);
    // The buttons say their keys, as the menus do.
    if (form)
        form->setShortcutHints(shortcutText(QKeySequence::Save),
                               shortcutText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
}

void MainWindow::setSidebarShown(bool shown)
{
    _sidebar->setVisible(shown);
    _showSidebar->setChecked(shown);
    // Hiding the widget that has focus would leave focus in nothing visible, so it moves to the
    // panes.
    if (!shown && _sidebar->isAncestorOf(focusWidget()))
        _panes->setFocus();
}

bool MainWindow::isSidebarShown() const
{
    // isHidden rather than isVisible, so the answer does not depend on whether the window itself
    // is shown.
    return !_sidebar->isHidden();
}

void MainWindow::undo()
{
    // When a removal is what Undo takes back first, it is put back instead of undoing the form's
    // edits.
    if (canUndoRemove()) {
        undoRemove();
        return;
    }
    if (ProjectSettingsForm* form = selectedForm())
        form->undo();
}

void MainWindow::redo()
{
    if (ProjectSettingsForm* form = selectedForm())
        form->redo();
}

void MainWindow::undoRemove()
{
    if (_removed.empty())
        return;
    // Removals come back in the reverse order they were made.
    const AvailableProjects::RemovedEntry entry = _removed.back();
    _removed.pop_back();
    // Stays true only while more removals remain stacked.
    _removalIsLast = !_removed.empty();
    _projects.putBack(entry);
    // Selected once drawn: the notification comes in a later turn.
    QMetaObject::invokeMethod(
        this,
        [this, key = entry.key] {
            // The key may no longer be drawn; -1 or Home is never selected here.
            if (const int row = rowOfKey(key); row > 0)
                select(row);
        },
        Qt::QueuedConnection);
    updateActions();
}

int MainWindow::rowOfKey(EntryKey key) const
{
    const auto at = std::find(_paneKeys.begin(), _paneKeys.end(), key);
    // The row is the key's position plus one for Home; -1 when the key is not drawn.
    return at == _paneKeys.end() ? -1 : int(at - _paneKeys.begin()) + 1;
}

bool MainWindow::settlePending(const std::vector<ProjectPtr>& projects, const QString& question,
                               const std::function<void()>& then)
{
    QStringList names;
    // Every project passed in must be a ValidProject; the reference dynamic_cast throws
    // std::bad_cast otherwise.
    for (const ProjectPtr& project : projects)
        names << QString::fromStdString(dynamic_cast<const ValidProject&>(*project).name());
    // One name gives "X has changes…", several give "X, Y have changes…".
    const QString detail = (names.size() == 1 ? QStringLiteral("%1 has changes that are not applied yet.")
                                              : QStringLiteral("%1 have changes that are not applied yet."))
                               .arg(names.join(QStringLiteral(", "))) +
                           QStringLiteral(" Apply writes them to the project's files; Discard drops them.");
    // True tells the caller to go on now (Discard); false tells it to stop, either cancelled or
    // waiting for `then`.
    switch (_askPending(this, question, detail)) {
    case PendingChoice::cancel: return false;
    case PendingChoice::discard: return true;
    case PendingChoice::apply: break;
    }
    // Each save reports once; what follows waits for all, and stops at a failure,
    // which the project's pane shows.
    auto left = std::make_shared<size_t>(projects.size());
    auto failed = std::make_shared<bool>(false);
    for (const ProjectPtr& project : projects) {
        _projects.save(project, [this, left, failed, then, project](const std::optional<std::string>& error) {
            // Only the first failure selects its project, so further failures do not move the
            // selection again.
            if (error && !*failed) {
                *failed = true;
                if (const std::optional<size_t> position = _projects.positionOf(project))
                    select(int(*position) + 1);
            }
            // E.g. with three projects the count reaches zero on the third report, and `then` runs
            // only if none of them failed.
            if (--*left == 0 && !*failed)
                then();
        });
    }
    // Even after choosing Apply the caller must not go on now; `then` does it once every save has
    // succeeded.
    return false;
}

// Tab goes from the sidebar through the selected pane in reading order and
// back to the sidebar, whatever order the pane's controls were made in.
bool MainWindow::focusNextPrevChild(bool next)
{
    // The sidebar is left out of the order while hidden.
    std::vector<QWidget*> order;
    if (_sidebar->isVisible())
        order.push_back(_sidebar);
    if (ProjectSettingsForm* form = selectedForm()) {
        for (QWidget* widget : form->focusOrder())
            order.push_back(widget);
    } else if (QWidget* pane = _panes->currentWidget()) {
        // Without a form, the pane's visible, enabled, tab-focusable widgets in findChildren
        // order, leaving out those that pass focus to a proxy.
        for (QWidget* widget : pane->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
                !widget->focusProxy())
                order.push_back(widget);
        }
    }
    QWidget* focus = focusWidget();
    const auto at = std::find_if(order.begin(), order.end(), [focus](QWidget* widget) {
        // A widget with a focus proxy counts as focused when focus is inside it, as when its inner
        // input holds focus.
        return widget == focus || (focus && widget->isAncestorOf(focus) && widget->focusProxy());
    });
    // Focus outside the known order falls back to Qt's own chain.
    if (order.empty() || at == order.end())
        return QWidget::focusNextPrevChild(next);
    const auto index = size_t(at - order.begin());
    // Wraps both ways; e.g. with 5 widgets, forward from index 4 goes to 0 and backward from 0
    // goes to 4.
    const size_t target = next ? (index + 1) % order.size() : (index + order.size() - 1) % order.size();
    order[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Set once pending changes are settled, so the close that follows them is not asked about
    // again.
    if (_closeSettled) {
        event->accept();
        return;
    }
    std::vector<ProjectPtr> pending;
    for (const ProjectPtr& project : _projects.projects()) {
        const auto valid = std::dynamic_pointer_cast<const ValidProject>(project);
        if (valid && valid->hasEdits())
            pending.push_back(project);
    }
    if (pending.empty()) {
        event->accept();
        return;
    }
    const QString question =
        pending.size() == 1 ? QStringLiteral("Apply your changes before closing?")
                            : QStringLiteral("Apply your changes to %1 projects before closing?").arg(pending.size());
    // The callback runs only after every save succeeds; it marks the close as settled and closes
    // again. Discard accepts right away.
    if (settlePending(pending, question, [this] {
            _closeSettled = true;
            close();
        })) {
        _closeSettled = true;
        event->accept();
        return;
    }
    // Cancelled, or saves still running: the window stays open for now.
    event->ignore();
}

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
    // Out-of-range rows, such as -1 from rowOfKey, leave the selection as it is.
    if (index >= 0 && index < _sidebar->count())
        _sidebar->setCurrentRow(index);
}

ProjectSettingsForm* MainWindow::selectedForm() const
{
    // Null for Home and for the pane of a folder that did not open.
    return qobject_cast<ProjectSettingsForm*>(_panes->currentWidget());
}

void MainWindow::draw(const ProjectList& list, const std::vector<EntryKey>& keys)
{
    // A keystroke changes one project: only its form and its entry follow it.
    // Any other change of the entries (added, removed, reordered) redraws all,
    // since an entry's subtitle depends on the others' folders.
    const bool sameEntries = keys == _paneKeys;
    // The previous list is kept for the comparison while _drawn already holds the new one.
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
    // With differing entries the first test is true and the others are never read, so previous and
    // _drawnStatuses may be shorter than list then.
    const auto changed = [&](size_t i) {
        return !sameEntries || previous[i] != list[i] || _drawnStatuses[i] != statuses[i];
    };
    bool anyChanged = false;
    for (size_t i = 0; i < list.size(); ++i)
        anyChanged = anyChanged || changed(i);
    // Computed only when some row changed, and then for every row; with nothing changed the loop
    // below skips every row and never reads entries.
    const std::vector<SidebarEntry> entries = anyChanged ? sidebarEntries(list, statuses) : std::vector<SidebarEntry>{};
    for (size_t i = 0; i < list.size(); ++i) {
        if (!changed(i))
            continue;
        const int row = static_cast<int>(i) + 1;
        const auto valid = std::dynamic_pointer_cast<const ValidProject>(list[i]);
        // A project beyond the drawn ones gets a placeholder pane and item; being neither a form
        // nor an error pane, the placeholder is always replaced below.
        if (i >= _paneKeys.size()) {
            _paneKeys.push_back(keys[i]);
            _panes->addWidget(new QWidget);
            _sidebar->addItem(new QListWidgetItem);
        }
        // A folder loaded again can have turned valid or invalid: its pane follows.
        QWidget* pane = _panes->widget(row);
        auto* form = qobject_cast<ProjectSettingsForm*>(pane);
        const bool invalidShown = pane->objectName() == QStringLiteral("invalidPane");
        // Replaced when a valid project has no form or an invalid one lacks the error pane; e.g. a
        // folder fixed on disk and retried turns its error pane into a form.
        if ((valid && !form) || (!valid && !invalidShown)) {
            QWidget* replacement = nullptr;
            if (valid) {
                // Every form shares the window's icon cache.
                replacement = form = new ProjectSettingsForm(_projects, _iconCache);
                // An edit after a removal is what Undo takes back first.
                connect(form, &ProjectSettingsForm::edited, this, [this] {
                    if (_removalIsLast) {
                        _removalIsLast = false;
                        updateActions();
                    }
                });
            } else {
                const auto& invalid = static_cast<const InvalidProject&>(*list[i]);
                const bool missing = statuses[i].folderMissing;
                std::vector<QPushButton*> buttons;
                // For a missing folder there is nothing to show or open, so only Retry and Remove
                // are offered.
                if (!missing) {
                    if (const std::optional<std::string> nested = projectOneLevelDown(invalid.path())) {
                        auto* openNested = paneButton(
                            QStringLiteral("Open ") + folderName(QString::fromStdString(*nested)),
                            QStringLiteral("openNested"),
                            QStringLiteral("The project is one level down, in ") + QString::fromStdString(*nested));
                        connect(openNested, &QPushButton::clicked, this,
                                [this, nested = *nested] { openFolders({nested}); });
                        buttons.push_back(openNested);
                    }
#ifdef Q_OS_MACOS
                    auto* show = paneButton(QStringLiteral("Show in Finder"), QStringLiteral("showFolder"), {});
#else
                    auto* show = paneButton(QStringLiteral("Show in Files"), QStringLiteral("showFolder"), {});
#endif
                    connect(show, &QPushButton::clicked, this, [path = invalid.path()] { openLocal(path); });
                    buttons.push_back(show);
                    if (const std::optional<std::string> file = fileNamedInReason(invalid)) {
                        auto* openFile = paneButton(QStringLiteral("Open the File"), QStringLiteral("openFile"),
                                                    QString::fromStdString(*file));
                        connect(openFile, &QPushButton::clicked, this, [file = *file] { openLocal(file); });
                        buttons.push_back(openFile);
                    }
                }
                auto* retry = paneButton(QStringLiteral("Retry"), QStringLiteral("retry"),
                                         QStringLiteral("Read the folder again"));
                // Retry and Remove capture the key, not the row, since rows shift as other entries
                // are removed.
                connect(retry, &QPushButton::clicked, this, [this, key = keys[i]] {
                    if (const int row = rowOfKey(key); row > 0)
                        _projects.reload(_drawn[size_t(row - 1)]);
                });
                buttons.push_back(retry);
                auto* remove = paneButton(QStringLiteral("Remove from Sidebar"), QStringLiteral("removeEntry"), {});
                connect(remove, &QPushButton::clicked, this, [this, key = keys[i]] {
                    if (const int row = rowOfKey(key); row > 0)
                        removeEntry(row);
                });
                buttons.push_back(remove);
                replacement = invalidPane(invalid, missing, buttons);
                form = nullptr;  // the form of a project that no longer opens goes with its pane
            }
            // The replacement goes in at the row before the old pane is taken out, so the panes
            // after it never shift; the current index is restored if this pane was showing.
            const bool current = _panes->currentIndex() == row;
            _panes->insertWidget(row, replacement);
            _panes->removeWidget(pane);
            pane->deleteLater();
            if (current)
                _panes->setCurrentIndex(row);
        }
        // Kept and new forms alike take the new project and status.
        if (form)
            form->setProject(valid, statuses[i]);

        QListWidgetItem* item = _sidebar->item(row);
        // Reached only for a changed row, and then entries was computed for every row.
        const SidebarEntry& entry = entries[i];
        item->setText(entry.title);
        item->setData(SidebarDelegate::subtitleRole, entry.subtitle);
        // The marks say what they mean, on hover and to a screen reader.
        QString marks;
        if (entry.failed)
            marks = QStringLiteral("The last Apply failed");
        else if (entry.pending)
            marks = QStringLiteral("Changes not applied yet");
        item->setToolTip(marks.isEmpty() ? entry.toolTip : entry.toolTip + QLatin1Char('\n') + marks);
        item->setData(Qt::AccessibleDescriptionRole, marks.isEmpty() ? entry.subtitle : marks);
        // The icon is set only when validity changes, not on every redraw.
        if (item->data(SidebarDelegate::validRole) != QVariant(entry.valid)) {
            item->setData(SidebarDelegate::validRole, entry.valid);
            item->setIcon(glyphIcon(entry.valid ? Glyph::folder : Glyph::error));
        }
        item->setData(SidebarDelegate::pendingRole, entry.pending);
        item->setData(SidebarDelegate::failedRole, entry.failed);
    }
    _drawnStatuses = std::move(statuses);
    // Brings the pane stack back to the selected row, which removals above may have moved.
    _panes->setCurrentIndex(_sidebar->currentRow());
    updateActions();
    // The remembered folders change only with the entries, never with a keystroke.
    if (_recent && !sameEntries) {
        QStringList folders;
        for (const ProjectPtr& project : list)
            folders << pathOf(*project);
        // While remembered folders are reopening the list is still partial; the whole list is
        // stored once the chain finishes.
        if (!_reopening)
            _recent->setOpenFolders(folders);
        showRecent();
    }
}

void MainWindow::showRecent()
{
    const QStringList folders = _recent ? _recent->recentFolders() : QStringList();
    // A folder that is gone is marked, and can be forgotten.
    QStringList wanted;
    // The tooltips of the list's items hold exactly these strings, so they can be compared with
    // what is shown.
    for (const QString& folder : folders)
        wanted << folder + (RecentProjects::exists(folder) ? QString() : QStringLiteral(" (not found)"));
    QStringList shown;
    for (int i = 0; i < _recentList->count(); ++i)
        shown << _recentList->item(i)->toolTip();
    // Rebuilding only on a change keeps the current item of the recent list, which clear() would
    // lose.
    if (shown == wanted)
        return;
    _recentList->clear();
    for (const QString& folder : folders) {
        const bool gone = !RecentProjects::exists(folder);
        auto* item = new QListWidgetItem(glyphIcon(gone ? Glyph::error : Glyph::folder), folderName(folder));
        item->setData(SidebarDelegate::subtitleRole, gone ? QStringLiteral("not found: ") + folder : folder);
        item->setData(Qt::UserRole, folder);
        item->setToolTip(folder + (gone ? QStringLiteral(" (not found)") : QString()));
        item->setData(Qt::AccessibleDescriptionRole, gone ? QStringLiteral("Folder not found") : folder);
        _recentList->addItem(item);
    }
    _recentTitle->setVisible(!folders.isEmpty());
    _recentList->setVisible(!folders.isEmpty());
}

void MainWindow::openRecent(QListWidgetItem* item)
{
    const QString folder = item->data(Qt::UserRole).toString();
    for (size_t i = 0; i < _drawn.size(); ++i) {
        // A folder already open is selected instead of added again.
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
    // Home (row 0) and empty space (-1) get no menu.
    if (row < 1)
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sidebarMenu"));
    // The menu deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(QStringLiteral("Remove from Sidebar"));
    remove->setObjectName(QStringLiteral("removeFromSidebar"));
    // The key is captured rather than the row, and looked up again when chosen, since rows can
    // move while the menu is open.
    connect(remove, &QAction::triggered, this, [this, key = _paneKeys[size_t(row - 1)]] {
        const auto at = std::find(_paneKeys.begin(), _paneKeys.end(), key);
        if (at != _paneKeys.end())
            removeEntry(int(at - _paneKeys.begin()) + 1);
    });
    menu->popup(_sidebar->viewport()->mapToGlobal(position));
}

void MainWindow::showRecentMenu(const QPoint& position)
{
    QListWidgetItem* item = _recentList->itemAt(position);
    if (!item || !_recent)
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recentMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* forget = menu->addAction(QStringLiteral("Forget"));
    forget->setObjectName(QStringLiteral("forgetRecent"));
    connect(forget, &QAction::triggered, this, [this, folder = item->data(Qt::UserRole).toString()] {
        _recent->forget(folder);
        showRecent();
    });
    QAction* forgetGone = menu->addAction(QStringLiteral("Forget Folders Not Found"));
    forgetGone->setObjectName(QStringLiteral("forgetGoneRecent"));
    connect(forgetGone, &QAction::triggered, this, [this] {
        _recent->forgetGone();
        showRecent();
    });
    menu->popup(_recentList->viewport()->mapToGlobal(position));
}

void MainWindow::removeEntry(int index)
{
    // Rows outside the drawn projects, including Home, are ignored.
    if (index < 1 || index > int(_drawn.size()))
        return;
    // The list may be a step ahead of what is drawn; the entry is found by
    // the project drawn, or its successor.
    const ProjectPtr project = _projects.current(_drawn[size_t(index - 1)]);
    if (!project)
        return;
    const auto valid = std::dynamic_pointer_cast<const ValidProject>(project);
    if (valid && valid->hasEdits()) {
        const QString question = QStringLiteral("Apply your changes to %1 before removing it from the sidebar?")
                                     .arg(QString::fromStdString(valid->name()));
        // With edits, settlePending decides: Cancel stops here, Discard falls through to remove
        // now, Apply removes in the callback after the save succeeds.
        if (!settlePending({project}, question, [this, project] { removeNow(project); }))
            return;
    }
    removeNow(project);
}

void MainWindow::removeNow(const ProjectPtr& project)
{
    // Looked up again, since the list can have changed while saves ran.
    const std::optional<size_t> position = _projects.positionOf(project);
    if (!position)
        return;
    const int index = int(*position) + 1;
    // Selecting the row above first leaves the previous entry, or Home, selected after the
    // removal.
    if (selectedIndex() == index)
        select(index - 1);
    // The removed entry is kept for Undo.
    _removed.push_back(_projects.remove(project));
    _removalIsLast = true;
    updateActions();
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
    // Until the chain ends, draw does not store the open folders, which would be only those
    // reopened so far.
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

void MainWindow::startUp(std::vector<std::string> folders)
{
    // Remembered folders reopen first. Folders named at start that are among them are selected
    // afterwards; the rest open after that, each one selected.
    const QStringList remembered = _recent ? _recent->openFolders() : QStringList();
    std::vector<std::string> fresh;
    std::optional<QString> alreadyOpen;
    for (const std::string& folder : folders) {
        const QString path = QString::fromStdString(folder);
        const auto held = std::find_if(remembered.begin(), remembered.end(),
                                       [&](const QString& other) { return RecentProjects::sameFolder(path, other); });
        if (held != remembered.end())
            alreadyOpen = *held;
        else
            fresh.push_back(folder);
    }
    std::vector<std::string> paths;
    for (const QString& folder : remembered)
        paths.push_back(folder.toStdString());
    // Set only when something is to reopen, so the finishing callback stores the open folders only
    // then.
    _reopening = !paths.empty();
    openChain(std::move(paths), false, [this, fresh = std::move(fresh), alreadyOpen]() mutable {
        if (_reopening) {
            _reopening = false;
            QStringList open;
            for (const ProjectPtr& project : _projects.projects())
                open << pathOf(*project);
            if (_recent)
                _recent->setOpenFolders(open);
            showRecent();
        }
        // Selected once drawn; the folders named then open after it, each selected in turn.
        QMetaObject::invokeMethod(
            this,
            [this, alreadyOpen, fresh = std::move(fresh)]() mutable {
                if (alreadyOpen) {
                    for (size_t i = 0; i < _drawn.size(); ++i) {
                        // The last drawn entry with that path ends up selected.
                        if (pathOf(*_drawn[i]) == *alreadyOpen)
                            select(int(i) + 1);
                    }
                }
                openFolders(std::move(fresh));
            },
            Qt::QueuedConnection);
    });
}

void MainWindow::openChain(std::vector<std::string> paths, bool selectEach, std::function<void()> finished)
{
    // The chain ends here, and `finished` runs once.
    if (paths.empty()) {
        if (finished)
            finished();
        return;
    }
    // Copied before the erase, which would otherwise invalidate it.
    const std::string first = paths.front();
    paths.erase(paths.begin());
    // Folders opened by the user are noted as recent; reopening at start passes false and notes
    // nothing.
    if (selectEach && _recent)
        _recent->noteOpened(QString::fromStdString(first));
    // Each folder is added only after the previous one's callback and a queued turn, so folders
    // open one at a time in order; count is passed to select as a row.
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
    // Every URL must be a local file; whether it is a folder or a project is left to the load.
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
    // URLs that are not local files are left out of the paths.
    event->acceptProposedAction();
    openFolders(std::move(paths));
}

}  // namespace lockstep

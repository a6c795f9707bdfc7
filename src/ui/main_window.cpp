#include "ui/main_window.h"

#include "ui/about_box.h"
#include "ui/glyph.h"
#include "ui/project_settings_form.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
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

QWidget* homePane(QPushButton* open)
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->addStretch();
    layout->addWidget(open, 0, Qt::AlignHCenter);
    layout->addStretch();
    return pane;
}

// The pane of a folder that did not open: what and why, in the centre.
QWidget* invalidPane(const InvalidProject& project)
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    auto* line = new QLabel(QStringLiteral("Error loading ") + QString::fromStdString(project.path()));
    line->setObjectName(QStringLiteral("errorLine"));
    auto* reason = new QLabel(QString::fromStdString(project.reason()));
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
{
    _sidebar->setObjectName(QStringLiteral("sidebar"));
    _sidebar->setAccessibleName(QStringLiteral("Projects"));
    _sidebar->setMinimumWidth(200);
    _sidebar->setFrameShape(QFrame::NoFrame);
    _sidebar->setIconSize(QSize(16, 16));
    auto* home = new QListWidgetItem(glyphIcon(Glyph::house), QStringLiteral("Home"));
    _sidebar->addItem(home);

    auto* open = new QPushButton(QStringLiteral("Open Project"));
    open->setObjectName(QStringLiteral("openProject"));
    open->setAccessibleName(QStringLiteral("Open Project"));
    _panes->addWidget(homePane(open));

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
    connect(open, &QPushButton::clicked, this, &MainWindow::openProject);
    connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this, &MainWindow::openProject);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &MainWindow::applySelected);
    setAcceptDrops(true);
    select(0);

    draw(_projects.projects());
    _projects.listen(this, [this](const ProjectList& list) { draw(list); });
}

MainWindow::~MainWindow() = default;

int MainWindow::selectedIndex() const
{
    return _sidebar->currentRow();
}

void MainWindow::select(int index)
{
    if (index >= 0 && index < _sidebar->count())
        _sidebar->setCurrentRow(index);
}

void MainWindow::draw(const ProjectList& list)
{
    _drawn = list;
    for (size_t i = 0; i < list.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const auto valid = std::dynamic_pointer_cast<const ValidProject>(list[i]);
        if (row >= _panes->count()) {
            // Entries keep their kind: only valid projects are ever replaced.
            QWidget* pane = valid ? static_cast<QWidget*>(new ProjectSettingsForm(_projects, _iconCache))
                                  : invalidPane(static_cast<const InvalidProject&>(*list[i]));
            _panes->addWidget(pane);
            _sidebar->addItem(new QListWidgetItem(glyphIcon(valid ? Glyph::folder : Glyph::error),
                                                  QString::fromStdString(list[i]->name())));
        }
        if (valid) {
            auto* form = static_cast<ProjectSettingsForm*>(_panes->widget(row));
            form->setProject(valid, {_projects.isSaving(i), _projects.saveError(i)});
        }
    }
}

void MainWindow::openProject()
{
    if (const std::optional<QString> folder = _pickFolder(this))
        openFolders({folder->toStdString()});
}

void MainWindow::openFolders(std::vector<std::string> paths)
{
    if (paths.empty())
        return;
    const std::string first = paths.front();
    paths.erase(paths.begin());
    _projects.add(first, [this, rest = std::move(paths)](int count) mutable {
        // Selects the entry once it is drawn; the notification is queued
        // before this callback, so it has arrived by the next turn.
        QMetaObject::invokeMethod(
            this,
            [this, count, rest = std::move(rest)]() mutable {
                select(count);
                openFolders(std::move(rest));
            },
            Qt::QueuedConnection);
    });
}

void MainWindow::applySelected()
{
    if (auto* form = qobject_cast<ProjectSettingsForm*>(_panes->currentWidget()))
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

/*
 * Computes the change review for one project on a worker thread, then fills a scrolling column
 * with it: each settings file's name and coloured diff, the review's messages and, when it names
 * an icon source, the current and new icon previews with the icon file list. Apply stays disabled
 * until a review arrives, so a refused or unfinished review can only be closed. showIcons redraws
 * the frames on every cache or renderer signal, which may come before the review arrives.
 */
#include "ui/review_dialog.h"

#include "ui/appearance.h"
#include "ui/icon_frame.h"
#include "ui/icon_image_cache.h"
#include "ui/icon_preview_renderer.h"
#include "ui/platform_label.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <variant>

namespace lockstep {

namespace {

using Outcome = std::variant<ChangeReview, QString>;

// Added lines on a green ground, removed ones on a red one, the hunk lines dimmed.
void colourDiff(QPlainTextEdit* view)
{
    const bool dark = isDarkAppearance(view->palette());
    QList<QTextEdit::ExtraSelection> marks;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        QColor ground;
        // Lines starting with "+++" or "---" are a unified diff's file headers, not changed lines,
        // so they stay unmarked; any other line falls through to continue and keeps the plain
        // background.
        if (line.startsWith(QLatin1Char('+')) && !line.startsWith(QStringLiteral("+++")))
            ground = dark ? QColor(30, 80, 40) : QColor(220, 245, 220);
        else if (line.startsWith(QLatin1Char('-')) && !line.startsWith(QStringLiteral("---")))
            ground = dark ? QColor(100, 35, 35) : QColor(252, 222, 222);
        else if (line.startsWith(QStringLiteral("@@")))
            ground = dark ? QColor(40, 50, 75) : QColor(226, 234, 250);
        else
            continue;
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(block);
        mark.format.setBackground(ground);
        // FullWidthSelection spreads the ground over the whole width of the view, so a short or
        // empty changed line still shows as a full band.
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks << mark;
    }
    view->setExtraSelections(marks);
}

// Adds a column to `row` with an icon frame over a dimmed caption, both centred, and returns the
// frame so the caller can name it and later give it an image.
IconFrame* captioned(QHBoxLayout* row, const QString& caption)
{
    auto* column = new QVBoxLayout;
    auto* frame = new IconFrame;
    auto* label = new QLabel(caption);
    label->setFont(captionFont(label->font()));
    useDimmedText(label);
    column->addWidget(frame, 0, Qt::AlignHCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    row->addLayout(column);
    return frame;
}

}  // namespace

ReviewDialog::ReviewDialog(std::shared_ptr<const ValidProject> project, IconImageCache& icons, QWidget* parent)
    : QDialog(parent)
    , _project(std::move(project))
    , _icons(icons)
    , _renderer(new IconPreviewRenderer(this))
    , _summary(new QLabel(QStringLiteral("Checking what Apply will write\u2026")))
    , _changes(new QVBoxLayout)
{
    setObjectName(QStringLiteral("reviewDialog"));
    setWindowTitle(QStringLiteral("Review changes to ") + QString::fromStdString(_project->name()));
    resize(760, 620);
    _summary->setObjectName(QStringLiteral("reviewSummary"));
    _summary->setWordWrap(true);
    _summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* content = new QWidget;
    _changes->setContentsMargins(0, 0, 0, 0);
    content->setLayout(_changes);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* buttons = new QDialogButtonBox;
    // Only showReview enables Apply, so a review that failed or is still running cannot be
    // accepted.
    _apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    _apply->setObjectName(QStringLiteral("reviewApply"));
    _apply->setEnabled(false);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("reviewClose"));
    // applyRequested is emitted before accept() closes the dialog; Close goes to reject and emits
    // nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        emit applyRequested();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_summary);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);

    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const Outcome outcome = watcher->result();
        if (const auto* review = std::get_if<ChangeReview>(&outcome))
            showReview(*review);
        else
            showRefusal(std::get<QString>(outcome));
    });
    // The worker keeps its own copy of the shared pointer, so the project stays alive for
    // reviewChanges even if the dialog is gone first; the call runs on a pool thread and touches
    // no widget.
    watcher->setFuture(QtConcurrent::run([project = _project]() -> Outcome {
        try {
            return reviewChanges(*project);
        } catch (const std::exception& error) {
            return QString::fromStdString(error.what());
        }
    }));
    // Both signals call showIcons without arguments, so every frame is redrawn whenever any image
    // becomes ready.
    connect(&_icons, &IconImageCache::imageReady, this, &ReviewDialog::showIcons);
    connect(_renderer, &IconPreviewRenderer::rendered, this, &ReviewDialog::showIcons);
}

ReviewDialog::~ReviewDialog() = default;

void ReviewDialog::showReview(const ChangeReview& review)
{
    QStringList parts;
    if (!review.files.empty())
        parts << QString::number(review.files.size()) +
                     (review.files.size() == 1 ? QStringLiteral(" settings file") : QStringLiteral(" settings files"));
    if (!review.icons.files.empty())
        parts << QString::number(review.icons.files.size()) + QStringLiteral(" icon files");
    // For example, two changed settings files and five icon files give "Apply will write 2
    // settings files and 5 icon files in " followed by the project directory and a full stop; with
    // neither, the summary says there is nothing to write.
    _summary->setText(parts.isEmpty() ? QStringLiteral("Apply has nothing to write.")
                                      : QStringLiteral("Apply will write ") + parts.join(QStringLiteral(" and ")) +
                                            QStringLiteral(" in ") + QString::fromStdString(_project->directory()) +
                                            QLatin1Char('.'));

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const ChangeReview::FileChange& change : review.files) {
        auto* name = new QLabel(QString::fromStdString(change.file));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        auto* diff = new QPlainTextEdit(QString::fromStdString(change.diff));
        diff->setObjectName(QStringLiteral("diff"));
        diff->setAccessibleName(QString::fromStdString(change.file));
        diff->setReadOnly(true);
        diff->setFont(mono);
        diff->setLineWrapMode(QPlainTextEdit::NoWrap);
        const int lines = diff->document()->blockCount();
        // The view is as tall as its text, up to 14 lines, plus 14 pixels: with a line spacing of
        // 16, a 5-line diff gets 16 × 5 + 14 = 94 pixels, and a 40-line one stops at 16 × 14 + 14
        // = 238 and scrolls.
        diff->setFixedHeight(QFontMetrics(mono).lineSpacing() * qMin(lines, 14) + 14);
        colourDiff(diff);
        _changes->addWidget(name);
        _changes->addWidget(diff);
        _changes->addSpacing(10);
    }

    for (const std::string& message : review.messages) {
        auto* note = new QLabel(QString::fromStdString(message));
        note->setObjectName(QStringLiteral("reviewMessage"));
        note->setWordWrap(true);
        _changes->addWidget(note);
        _changes->addSpacing(10);
    }

    // Without an icon source no frames are made, _now stays empty and _new stays null, which
    // leaves showIcons with nothing to draw.
    if (review.iconSource) {
        auto* name =
            new QLabel(QStringLiteral("Launcher icons, made from ") + QString::fromStdString(*review.iconSource));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setWordWrap(true);
        _changes->addWidget(name);
        auto* previews = new QHBoxLayout;
        for (const SupportedPlatform platform : _project->supportedPlatforms()) {
            if (!platformFacts(platform).hasIcon)
                continue;
            IconFrame* frame = captioned(previews, platformTitle(platform) + QStringLiteral(" now"));
            frame->setObjectName(QLatin1String(platformName(platform)) + QStringLiteral("Now"));
            _now.emplace_back(platform, frame);
        }
        auto* arrow = new QLabel(QStringLiteral("\u2192"));
        previews->addWidget(arrow);
        _new = captioned(previews, QStringLiteral("New"));
        previews->addStretch();
        _changes->addLayout(previews);
        auto* files = new QListWidget;
        files->setObjectName(QStringLiteral("iconFiles"));
        for (const std::string& file : review.icons.files)
            files->addItem(QString::fromStdString(file));
        for (const std::string& file : review.icons.removals)
            files->addItem(QString::fromStdString(file) + QStringLiteral(" (removed)"));
        files->setMinimumHeight(160);
        _changes->addWidget(files);
        for (const std::string& message : review.icons.messages) {
            auto* note = new QLabel(QString::fromStdString(message));
            note->setWordWrap(true);
            _changes->addWidget(note);
        }
        // Fills the new frames with what the cache and renderer hold now; later signals redraw
        // them.
        showIcons();
    }
    _changes->addStretch();
    _apply->setEnabled(true);
    _apply->setDefault(true);
}

void ReviewDialog::showRefusal(const QString& message)
{
    // A refusal replaces the summary and leaves Apply disabled, so the dialog can only be closed.
    _summary->setText(QStringLiteral("Apply would not write anything: ") + message);
    _summary->setForegroundRole(QPalette::BrightText);
    _summary->setStyleSheet(QStringLiteral("color: %1").arg(problemColor(palette()).name()));
}

void ReviewDialog::showIcons()
{
    const auto image = [this](const std::optional<ImageReference>& reference) {
        return reference ? _icons.image(reference->file) : QImage();
    };
    const std::shared_ptr<const AndroidIconResolution>& android = _project->androidIcon();
    for (const auto& [platform, frame] : _now) {
        // An adaptive icon as launchers show it, under the circle, like the form's.
        const bool adaptive =
            platform == SupportedPlatform::android && android && android->icon && android->icon->adaptive;
        frame->setImage(adaptive ? _renderer->currentAdaptiveIcon(_project->directory(), android, IconFrame::side * 3,
                                                                  LauncherMask::circle)
                                 : image(_project->iconImage(platform)));
    }
    // _new is null until showReview builds the icon section, since this can run on a signal before
    // the review is shown.
    if (_new)
        _new->setImage(image(_project->replacementPreviewImage()));
}

}  // namespace lockstep

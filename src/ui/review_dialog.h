#pragma once

#include "projects/change_review.h"
#include "projects/project.h"

#include <QDialog>

#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lockstep {

class IconFrame;
class IconImageCache;
class IconPreviewRenderer;

// Shows what Apply will write for one project: the diff of each settings
// file, and the icon files that the chosen image becomes, beside the icons
// as they are now (an adaptive icon drawn as the form draws it) and the new
// one. The review is made off this thread with the same checks as the save,
// so a save that would refuse says why here. "Apply" asks for the save;
// closing changes nothing.
class ReviewDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReviewDialog)

public:
    // `icons` must outlive the dialog.
    ReviewDialog(std::shared_ptr<const ValidProject> project, IconImageCache& icons, QWidget* parent = nullptr);
    ~ReviewDialog() override;

signals:
    void applyRequested();

private:
    void showReview(const ChangeReview& review);
    void showRefusal(const QString& message);
    void showIcons();

    std::shared_ptr<const ValidProject> _project;
    IconImageCache& _icons;
    IconPreviewRenderer* _renderer;
    QLabel* _summary;
    QVBoxLayout* _changes;
    QPushButton* _apply;
    // The icon each platform shows now, for those with an icon at all.
    std::vector<std::pair<SupportedPlatform, IconFrame*>> _now;
    IconFrame* _new = nullptr;
};

}  // namespace lockstep

#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

#include "projects/project.h"
#include "projects/project_edit.h"
#include "ui/image_file_picker.h"

class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lockstep {

// The optional choices beside a replacement icon, folded away under a
// disclosure button: the adaptive background (a colour typed as #RRGGBB, or
// an image) and foreground (a whole layer, margins included), the
// monochrome image of themed Android icons, and the dark and tinted images
// of iOS icons. Each image has a button that opens the picker and one that
// takes the choice back. Everything is reached by keyboard.
class IconVariantChoosers final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconVariantChoosers)

public:
    explicit IconVariantChoosers(QWidget* parent = nullptr);
    ~IconVariantChoosers() override;

    // The choices as the project holds them; the colour input keeps what is
    // being typed.
    void setChoices(const IconVariantChoices& choices);
    void setFilePicker(ImageFilePicker picker);

signals:
    void variantChosen(IconVariant variant, const std::optional<std::string>& value);

private:
    struct Row {
        QPushButton* choose = nullptr;
        QPushButton* clear = nullptr;
    };
    Row addRow(QGridLayout* grid, int line, const QString& caption, IconVariant variant, const QString& what);
    void pick(IconVariant variant);
    static void showChoice(const Row& row, const std::optional<std::string>& file);

    ImageFilePicker _picker;
    QToolButton* _disclosure;
    QWidget* _body;
    QLineEdit* _backgroundColor;
    Row _foreground;
    Row _backgroundImage;
    Row _monochrome;
    Row _dark;
    Row _tinted;
};

}  // namespace lockstep

// The desktop window in the states that are worth looking at, for screenshots:
// desktop_gallery [--dark] home|review|banner|platforms|icons|icons-review [SECONDS]
// desktop_gallery [--dark] --grab FOLDER six|flavours|unreadable|targets|languages|whole
// The second form saves the window at 1600x1000, 900x700, 700x600 and its
// smallest size as FOLDER/SCENE-light|dark-WxH.png, then ends: "six" is the
// six-platform project, "flavours" one with Android flavours, "unreadable"
// the six-platform project with a truncated AndroidManifest.xml, "targets"
// an iOS app with a widget, a share extension, a watch app and an App Clip,
// "languages" one with translated names and store listings, their list open,
// "whole" an app with targets, languages, listings and flavours, its lists
// open, saved once more scrolled to the targets (-targets). The dark
// palette leaves the placeholder colour unset, as some desktops do.
// "home": the home pane with recent projects, one of them gone; "review": the
// review of pending edits; "banner": a file changed on disk under pending
// edits; "platforms": a project of six platforms, its name and id fields
// separate; "icons": the same project with its icons (the web's file missing,
// Android's adaptive icon drawn from vectors) and a replacement chosen that is
// not square; "icons-review": its review. The window stays up for
// SECONDS (default 20), then
// the program ends.
// Projects are copies of the hand-written fixture in a temporary folder.
#include "fs/icons/desktop_icon_plan.h"
#include "projects/available_projects.h"
#include "projects/recent_projects.h"
#include "ui/app_icons_section.h"
#include "ui/disclosed_input_list.h"
#include "ui/linked_text_field.h"
#include "ui/main_window.h"
#include "ui/sidebar_delegate.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

using namespace lockstep;
namespace fs = std::filesystem;

namespace {

QPalette darkPalette()
{
    QPalette palette(QColor(58, 58, 60), QColor(30, 30, 30));
    palette.setColor(QPalette::Base, QColor(40, 40, 42));
    palette.setColor(QPalette::AlternateBase, QColor(50, 50, 52));
    palette.setColor(QPalette::Text, QColor(235, 235, 240));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 240));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Disabled texts are dimmed, as a desktop's dark palette has them.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(125, 125, 130));
    return palette;
}

void waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        QTest::qWait(10);
}

QLineEdit* input(QWidget* window, const QString& name)
{
    for (QLineEdit* edit : window->findChild<QStackedWidget*>()->currentWidget()->findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == name && edit->isVisibleTo(window))
            return edit;
    }
    return nullptr;
}

// A made-up icon: a rounded square of `colour` with a white ring, on a
// transparent background; `width` wide when given, the square stretched.
std::string iconPng(int edge, const QColor& colour, int width = 0)
{
    width = width > 0 ? width : edge;
    QImage image(width, edge, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(double(width) / edge, 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(edge * 0.08, edge * 0.08, edge * 0.84, edge * 0.84), edge * 0.2, edge * 0.2);
    painter.setPen(QPen(Qt::white, edge * 0.08));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(edge * 0.3, edge * 0.3, edge * 0.4, edge * 0.4));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

void writeFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

void replaceIn(const fs::path& file, const std::string& from, const std::string& to)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find(from), from.size(), to);
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QStringList args = QApplication::arguments().mid(1);
    const bool dark = args.removeAll(QStringLiteral("--dark")) > 0;
    if (dark)
        QApplication::setPalette(darkPalette());
    QString grabFolder;
    if (const qsizetype at = args.indexOf(QStringLiteral("--grab")); at >= 0 && at + 1 < args.size()) {
        grabFolder = args.at(at + 1);
        args.remove(at, 2);
    }
    const QString scene = args.value(0, QStringLiteral("home"));
    const int seconds = args.value(1, QStringLiteral("20")).toInt();

    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    const fs::path mobile = base / "work" / "mobile" / "app";
    const fs::path web = base / "work" / "web" / "app";
    for (const fs::path& folder : {mobile, web}) {
        fs::create_directories(folder.parent_path());
        fs::copy(fs::path(LOCKSTEP_FIXTURES_DIR) / "shop", folder, fs::copy_options::recursive);
    }
    replaceIn(web / "android/app/src/main/AndroidManifest.xml", "android:label=\"Shop\"", "android:label=\"Shop Web\"");
    replaceIn(web / "ios/Runner/Info.plist", "<string>Shop</string>", "<string>Shop Web</string>");
    const fs::path six = base / "work" / "six" / "storefront";
    fs::create_directories(six.parent_path());
    fs::copy(fs::path(LOCKSTEP_FIXTURES_DIR) / "sixplatforms", six, fs::copy_options::recursive);

    RecentProjects recent(
        std::make_unique<QSettings>(root.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat));
    const QString gone = QString::fromStdString((base / "old" / "checkout" / "shop").string());
    recent.noteOpened(gone);
    QStringList open = {QString::fromStdString(mobile.string()), QString::fromStdString(web.string())};
    const bool iconScene = scene == QStringLiteral("icons") || scene == QStringLiteral("icons-review");
    const bool sixPlatforms = scene == QStringLiteral("platforms") || iconScene;
    if (sixPlatforms)
        open.append(QString::fromStdString(six.string()));
    if (iconScene) {
        writeFile(six / "ios/Runner/Assets.xcassets/AppIcon.appiconset/Icon-App-1024x1024@1x.png",
                  iconPng(256, QColor(30, 120, 220)));
        writeFile(six / "android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.png", iconPng(192, QColor(40, 160, 90)));
        writeFile(six / "macos/Runner/Assets.xcassets/AppIcon.appiconset/app_icon_1024.png",
                  iconPng(256, QColor(120, 70, 200)));
        writeFile(six / "windows/runner/resources/app_icon.ico",
                  encodeIco({{16, iconPng(16, QColor(220, 120, 30))}, {256, iconPng(256, QColor(220, 120, 30))}}));
        // Android's adaptive icon has a vector foreground; the new icon is wider than tall.
        fs::copy(fs::path(LOCKSTEP_FIXTURES_DIR) / "vectoricon/android/app/src/main/res",
                 six / "android/app/src/main/res", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        writeFile(base / "new-icon.png", iconPng(256, QColor(210, 50, 80), 384));
    }
    const fs::path flavoured = base / "work" / "flavoured" / "shop";
    const fs::path unreadable = base / "work" / "broken" / "storefront";
    const fs::path languages = base / "work" / "languages" / "shop";
    if (!grabFolder.isEmpty()) {
        fs::create_directories(flavoured.parent_path());
        fs::copy(fs::path(LOCKSTEP_FIXTURES_DIR) / "flavoured", flavoured, fs::copy_options::recursive);
        fs::create_directories(unreadable.parent_path());
        fs::copy(fs::path(LOCKSTEP_FIXTURES_DIR) / "sixplatforms", unreadable, fs::copy_options::recursive);
        writeFile(unreadable / "android/app/src/main/AndroidManifest.xml", "<manifest xmlns:android=\"http://sch");
        const fs::path extensions = base / "work" / "extensions" / "habits";
        fs::create_directories(extensions.parent_path());
        fs::copy(fs::path(LOCKSTEP_FIXTURES_DIR) / "extensions", extensions, fs::copy_options::recursive);
        fs::create_directories(languages.parent_path());
        fs::copy(fs::path(LOCKSTEP_FIXTURES_DIR) / "languages", languages, fs::copy_options::recursive);
        const fs::path whole = base / "work" / "whole" / "habits";
        fs::create_directories(whole.parent_path());
        fs::copy(fs::path(LOCKSTEP_FIXTURES_DIR) / "habits", whole, fs::copy_options::recursive);
        open = {QString::fromStdString(six.string()),        QString::fromStdString(flavoured.string()),
                QString::fromStdString(unreadable.string()), QString::fromStdString(extensions.string()),
                QString::fromStdString(languages.string()),  QString::fromStdString(whole.string())};
    }
    recent.setOpenFolders(open);

    AvailableProjects projects;
    MainWindow window(projects);
    window.setWindowTitle(QStringLiteral("Lockstep"));
    window.setRecentProjects(&recent);
    window.resize(1000, 720);
    window.move(0, 0);
    window.show();
    window.reopenRemembered();
    auto* sidebar = window.findChild<QListWidget*>(QStringLiteral("sidebar"));
    waitFor([&] { return sidebar->count() == open.size() + 1; });

    if (!grabFolder.isEmpty()) {
        const int row = scene == QStringLiteral("six")         ? 1
                        : scene == QStringLiteral("flavours")  ? 2
                        : scene == QStringLiteral("targets")   ? 4
                        : scene == QStringLiteral("languages") ? 5
                        : scene == QStringLiteral("whole")     ? 6
                                                               : 3;
        window.select(row);
        QTest::qWait(200);
        for (DisclosedInputList* names : window.findChildren<DisclosedInputList*>())
            names->setOpen(true);
        const QSize smallest = window.minimumSizeHint().expandedTo(window.minimumSize());
        for (const QSize size : {QSize(1600, 1000), QSize(900, 700), QSize(700, 600), smallest}) {
            window.resize(size);
            QTest::qWait(200);
            // The targets' lines sit under the versions: scrolled into view in a small window.
            if (scene == QStringLiteral("targets")) {
                QWidget* pane = window.findChild<QStackedWidget*>()->currentWidget();
                if (auto* scroll = pane->findChild<QScrollArea*>(QStringLiteral("formScroll")))
                    scroll->ensureWidgetVisible(pane->findChild<QWidget*>(QStringLiteral("targets")), 0, 0);
                QTest::qWait(100);
            }
            const QString file = QStringLiteral("%1/%2-%3-%4x%5.png")
                                     .arg(grabFolder, scene, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                     .arg(window.width())
                                     .arg(window.height());
            window.grab().save(file);
            if (scene == QStringLiteral("whole")) {
                QWidget* pane = window.findChild<QStackedWidget*>()->currentWidget();
                if (auto* scroll = pane->findChild<QScrollArea*>(QStringLiteral("formScroll")))
                    scroll->ensureWidgetVisible(pane->findChild<QWidget*>(QStringLiteral("targets")), 0, 0);
                QTest::qWait(100);
                window.grab().save(QString(file).replace(QStringLiteral(".png"), QStringLiteral("-targets.png")));
                if (auto* scroll = pane->findChild<QScrollArea*>(QStringLiteral("formScroll")))
                    scroll->ensureVisible(0, 0);
            }
        }
        return 0;
    }

    if (sixPlatforms) {
        window.resize(1000, 1000);
        for (int row = 0; row < sidebar->count(); ++row) {
            const QListWidgetItem* item = sidebar->item(row);
            if (item->text().contains(QStringLiteral("storefront")) ||
                item->data(SidebarDelegate::subtitleRole).toString().contains(QStringLiteral("storefront")))
                window.select(row);
        }
        QTest::qWait(100);
        auto* pane = window.findChild<QStackedWidget*>()->currentWidget();
        if (iconScene) {
            auto* icons = pane->findChild<AppIconsSection*>();
            icons->setFilePicker([&](QWidget*, const QString&) { return std::optional(base / "new-icon.png"); });
            QTest::mouseClick(icons->findChild<QPushButton*>(QStringLiteral("choose")), Qt::LeftButton);
            if (scene == QStringLiteral("icons-review")) {
                QTest::qWait(100);
                QTest::mouseClick(pane->findChild<QPushButton*>(QStringLiteral("review")), Qt::LeftButton);
            }
        } else {
            for (LinkedTextField* field : pane->findChildren<LinkedTextField*>()) {
                if (!field->isExpanded() && field->isVisibleTo(&window))
                    QTest::mouseClick(field->findChild<QWidget*>(QStringLiteral("toggle")), Qt::LeftButton);
            }
        }
    } else if (scene != QStringLiteral("home")) {
        window.select(1);
        QLineEdit* name = input(&window, QStringLiteral("App Name"));
        name->setFocus();
        name->end(false);
        QTest::keyClicks(name, QStringLiteral(" & Co"));
        QLineEdit* build = input(&window, QStringLiteral("Internal version"));
        build->setFocus();
        build->selectAll();
        QTest::keyClicks(build, QStringLiteral("5"));
        QTest::qWait(100);
        if (scene == QStringLiteral("review")) {
            auto* pane = window.findChild<QStackedWidget*>()->currentWidget();
            QTest::mouseClick(pane->findChild<QPushButton*>(QStringLiteral("review")), Qt::LeftButton);
        } else {
            replaceIn(mobile / "pubspec.yaml", "publish_to: none", "publish_to: 'none'");
        }
    }
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return QApplication::exec();
}

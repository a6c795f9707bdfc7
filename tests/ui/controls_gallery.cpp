// Every field control in its states, in one window, for looking at.
// controls_gallery [--dark] [--grab FILE.png]: with --grab the window is drawn
// into FILE.png once its images have arrived, and the program ends.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

#include "fs/icons/launcher_icon_resolution.h"
#include "fs/icons/launcher_icon_set.h"
#include "ui/app_icons_section.h"
#include "ui/glyph_view.h"
#include "ui/help_button.h"
#include "ui/icon_image_cache.h"
#include "ui/linked_text_field.h"
#include "ui/muted_icon_button.h"
#include "ui/separator.h"
#include "ui/single_text_field.h"
#include "ui/tri_source_text_field.h"
#include "ui/warning_mark.h"

using namespace lockstep;

namespace {

// Only used when --dark is given; the two-colour constructor takes the button colour first and the
// window colour second, derives every other role from them, and the roles set below then override
// those derived values.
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
    return palette;
}

// A launcher-icon-like picture of our own: a rounded square with a gradient and a ring.
QString writeSampleIcon(const QDir& folder, const QString& name, QSize size, QColor from, QColor to)
{
    // The image starts fully transparent, so the corners outside the rounded square stay
    // see-through in the saved PNG.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    // Every measure scales with the shorter side, so the wide 1024x512 icon gets a corner radius
    // of 102.4, a ring radius of 153.6 and a pen of about 41, and the ring is centred at (512,
    // 256).
    const qreal radius = qMin(size.width(), size.height()) * 0.2;
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    painter.setPen(QPen(Qt::white, qMin(size.width(), size.height()) * 0.08));
    painter.setBrush(Qt::NoBrush);
    const qreal ring = qMin(size.width(), size.height()) * 0.3;
    painter.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), ring, ring);
    painter.end();
    const QString file = folder.filePath(name);
    // The format is chosen from the name's suffix, here PNG, and the path is returned whatever
    // save reports.
    image.save(file);
    return file;
}

// The label has no parent here; adding it to the column's layout gives it the window as parent.
QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// toStdString gives the UTF-8 bytes of the name, from which the path is built.
std::filesystem::path toPath(const QString& file)
{
    return std::filesystem::path(file.toStdString());
}

// The parent folders are made first, so deep project paths such as the Android manifest's can be
// written into an empty folder; if the file cannot be opened, nothing is written and nothing is
// reported.
void writeText(const QDir& folder, const QString& relative, const char* text)
{
    const QString file = folder.filePath(relative);
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(text);
}

// A glyph on a transparent ground, as a monochrome layer is drawn.
QString writeGlyph(const QDir& folder, const QString& name)
{
    // A 256 square with a ring of radius 80 and a vertical bar from 60 to 196, both in 28 wide
    // black strokes; everything else stays transparent.
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 28));
    painter.drawEllipse(QPointF(128, 128), 80, 80);
    painter.drawLine(128, 60, 128, 196);
    painter.end();
    const QString file = folder.filePath(name);
    image.save(file);
    return file;
}

// A project with an adaptive icon (monochrome and round icon) and an iOS set
// with dark and tinted variants, its icons made from `icon`.
AppIconsSection::Props adaptiveProject(const QDir& dir, const QString& icon, const QString& glyph)
{
    // The project lives in an "adaptive" subfolder of the temporary folder, apart from the sample
    // images written beside it.
    const QDir project(dir.filePath(QStringLiteral("adaptive")));
    // The manifest names both a launcher icon and a round icon, so both mipmap definitions below
    // are needed.
    writeText(project, QStringLiteral("android/app/src/main/AndroidManifest.xml"),
              "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
              "    <application android:label=\"demo\" android:icon=\"@mipmap/ic_launcher\"\n"
              "        android:roundIcon=\"@mipmap/ic_launcher_round\">\n    </application>\n</manifest>\n");
    // One definition serves both the plain and the round icon; its monochrome layer points at the
    // same drawable as the foreground.
    const char* definition = "<adaptive-icon xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
                             "    <background android:drawable=\"@color/ic_launcher_background\"/>\n"
                             "    <foreground android:drawable=\"@mipmap/ic_launcher_foreground\"/>\n"
                             "    <monochrome android:drawable=\"@mipmap/ic_launcher_foreground\"/>\n"
                             "</adaptive-icon>\n";
    writeText(project, QStringLiteral("android/app/src/main/res/mipmap-anydpi-v26/ic_launcher.xml"), definition);
    writeText(project, QStringLiteral("android/app/src/main/res/mipmap-anydpi-v26/ic_launcher_round.xml"), definition);
    // The background colour resource that the definition's background refers to.
    writeText(project, QStringLiteral("android/app/src/main/res/values/ic_launcher_background.xml"),
              "<resources>\n    <color name=\"ic_launcher_background\">#FFFFFF</color>\n</resources>\n");
    // A project file with no build configurations, just enough for the iOS folder to exist as a
    // project.
    writeText(project, QStringLiteral("ios/Runner.xcodeproj/project.pbxproj"), "// no configurations\n");
    // Three 1024 entries in the app icon set: a.png with no appearance, d.png for dark and t.png
    // for tinted.
    writeText(
        project, QStringLiteral("ios/Runner/Assets.xcassets/AppIcon.appiconset/Contents.json"),
        R"({"images":[{"filename":"a.png","idiom":"universal","platform":"ios","size":"1024x1024"},)"
        R"({"appearances":[{"appearance":"luminosity","value":"dark"}],"filename":"d.png","idiom":"universal","platform":"ios","size":"1024x1024"},)"
        R"({"appearances":[{"appearance":"luminosity","value":"tinted"}],"filename":"t.png","idiom":"universal","platform":"ios","size":"1024x1024"}]})");
    const std::filesystem::path root = toPath(project.path());
    // Runs before the resolving calls below, so what they read is the project as this call leaves
    // it; it is asked for both platforms at once.
    generateLauncherIconSet(
        root,
        LauncherIconChoice{.image = toPath(icon), .backgroundColor = 0xff1c2541, .monochromeImage = toPath(glyph)},
        {SupportedPlatform::android, SupportedPlatform::ios});
    AppIconsSection::Props props;
    // The iOS preview is set only when the set has a primary image, joined onto the project root.
    const IosIconSet set = resolveIosIconSet(root);
    if (set.primary)
        props.iosIcon = root / *set.primary;
    props.projectDir = root;
    // The resolutions are held behind shared pointers to const, so the props can be copied without
    // copying them.
    props.android = std::make_shared<const AndroidIconResolution>(resolveAndroidIcon(root));
    props.ios = std::make_shared<const IosIconSet>(set);
    return props;
}

}  // namespace

int main(int argc, char** argv)
{
    // The application has to exist before any widget, palette or style is made.
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // Fusion draws the same on every platform, so grabs taken on different machines look alike.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (arguments.contains(QStringLiteral("--dark")))
        QApplication::setPalette(darkPalette());
    // The file name is the argument after --grab; when --grab is the last argument the name stays
    // empty and no grab is taken.
    const qsizetype grabAt = arguments.indexOf(QStringLiteral("--grab"));
    const QString grabFile = grabAt >= 0 && grabAt + 1 < arguments.size() ? arguments.at(grabAt + 1) : QString();

    // The folder and every file written into it are removed when main returns, after the event
    // loop has ended.
    QTemporaryDir folder;
    const QDir dir(folder.path());
    // A square, a 2:1 wide and a very small icon, so the sections show differing shapes and sizes.
    const QString iosIcon =
        writeSampleIcon(dir, QStringLiteral("ios.png"), {180, 180}, QColor(0, 122, 255), QColor(88, 86, 214));
    const QString wide =
        writeSampleIcon(dir, QStringLiteral("wide.png"), {1024, 512}, QColor(255, 149, 0), QColor(255, 45, 85));
    const QString small =
        writeSampleIcon(dir, QStringLiteral("small.png"), {24, 24}, QColor(52, 199, 89), QColor(0, 122, 255));

    // Declared before the window, so it is destroyed after it; the three icon sections take it in
    // their constructors and share it.
    IconImageCache cache;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Controls"));
    // Giving the layout the window makes every widget added to it, directly or through nested
    // layouts, a child of the window.
    auto* column = new QVBoxLayout(&window);
    column->setSpacing(8);

    // Glyphs at 16 and 32 points, dimmed and as buttons show them.
    column->addWidget(heading(QStringLiteral("Glyphs")));
    auto* glyphs = new QHBoxLayout;
    // Two sizes times nine glyphs gives eighteen views in one row.
    for (const int side : {16, 32})
        for (const Glyph glyph : {Glyph::androidRobot, Glyph::appleFruit, Glyph::chevronUp, Glyph::chevronDown,
                                  Glyph::warning, Glyph::help, Glyph::house, Glyph::folder, Glyph::error})
            glyphs->addWidget(new GlyphView(glyph, side));
    glyphs->addStretch(1);
    column->addLayout(glyphs);

    auto* buttons = new QHBoxLayout;
    // setDown shows the pressed look without a click, as does the help button below.
    auto* pressed = new MutedIconButton(Glyph::chevronUp);
    pressed->setDown(true);
    auto* helpPressed = new HelpButton;
    helpPressed->setDown(true);
    buttons->addWidget(new QLabel(QStringLiteral("Muted button, pressed, help, pressed, warning:")));
    buttons->addWidget(new MutedIconButton(Glyph::chevronDown));
    buttons->addWidget(pressed);
    buttons->addWidget(new HelpButton);
    buttons->addWidget(helpPressed);
    buttons->addWidget(new WarningMark);
    buttons->addStretch(1);
    column->addLayout(buttons);

    column->addWidget(heading(QStringLiteral("Single text fields: plain, labelled, with a problem")));
    auto* singles = new QHBoxLayout;
    auto* plain = new SingleTextField;
    // The three props are the value, an optional platform label and a problem text, here empty.
    plain->setProps({QStringLiteral("1.2.3"), std::nullopt, {}});
    auto* labelledAndroid = new SingleTextField;
    labelledAndroid->setProps({QStringLiteral("42"),
                               PlatformLabel::forPlatform(SupportedPlatform::android, QStringLiteral("versionCode")),
                               {}});
    auto* labelledIos = new SingleTextField;
    labelledIos->setProps({QStringLiteral("$(FLUTTER_BUILD_NUMBER)"),
                           PlatformLabel::forPlatform(SupportedPlatform::ios, QStringLiteral("CFBundleVersion")),
                           {}});
    auto* problem = new SingleTextField;
    problem->setProps({QStringLiteral("1.2"), std::nullopt, QStringLiteral("a version needs three numbers: 1.2.3")});
    // The casts give the braced list one element type so it can be iterated.
    for (QWidget* widget : {static_cast<QWidget*>(plain), static_cast<QWidget*>(labelledAndroid),
                            static_cast<QWidget*>(labelledIos), static_cast<QWidget*>(problem)})
        singles->addWidget(widget, 1, Qt::AlignTop);
    column->addLayout(singles);

    column->addWidget(new Separator);
    auto* linked = new LinkedTextField;
    // Both platforms hold the same value in this field.
    linked->setProps({QStringLiteral("App Name"),
                      PlatformDataDescriptor::android(QStringLiteral("Lockstep"), QStringLiteral("android:label")),
                      PlatformDataDescriptor::ios(QStringLiteral("Lockstep"), QStringLiteral("CFBundleDisplayName"))});
    column->addWidget(linked);
    column->addSpacing(16);
    auto* separate = new LinkedTextField;
    // Here the iOS value is empty, and the fifth prop carries the problem text to show.
    separate->setProps(
        {QStringLiteral("App ID"),
         PlatformDataDescriptor::android(QStringLiteral("com.example.lockstep"), QStringLiteral("applicationId")),
         PlatformDataDescriptor::ios(QString(), QStringLiteral("Bundle ID")),
         {},
         QStringLiteral("an application id cannot be empty")});
    column->addWidget(separate);
    column->addSpacing(8);
    column->addWidget(new Separator);
    column->addSpacing(8);

    auto* icons = new AppIconsSection(cache);
    // The second of the three paths is left out, and the wide image fills the third.
    icons->setProps({toPath(iosIcon), std::nullopt, toPath(wide)});
    column->addWidget(icons);
    column->addWidget(heading(QStringLiteral("Icons of an adaptive project, a replacement with variants chosen")));
    AppIconsSection::Props adaptive = adaptiveProject(
        dir, writeSampleIcon(dir, QStringLiteral("first.png"), {512, 512}, QColor(52, 199, 89), QColor(0, 122, 255)),
        writeGlyph(dir, QStringLiteral("glyph.png")));
    adaptive.previewIcon =
        toPath(writeSampleIcon(dir, QStringLiteral("next.png"), {512, 512}, QColor(255, 149, 0), QColor(255, 45, 85)));
    adaptive.variants = {.background = std::string("#FFF4E0"),
                         .monochrome = toPath(writeGlyph(dir, QStringLiteral("glyph2.png"))).string()};
    auto* adaptiveIcons = new AppIconsSection(cache);
    adaptiveIcons->setProps(adaptive);
    adaptiveIcons->setObjectName(QStringLiteral("adaptiveIcons"));
    column->addWidget(adaptiveIcons);
    // Looked up by object name; when no such button exists the section stays with its variants
    // closed.
    if (QAbstractButton* disclosure = adaptiveIcons->findChild<QAbstractButton*>(QStringLiteral("variantsDisclosure")))
        disclosure->setChecked(true);
    auto* iconsSmall = new AppIconsSection(cache);
    // missing.png is never written, so this section is given a path to a file that does not exist
    // beside the 24 pixel icon.
    iconsSmall->setProps({toPath(dir.filePath(QStringLiteral("missing.png"))), toPath(small), std::nullopt});
    column->addWidget(iconsSmall);
    column->addSpacing(8);
    column->addWidget(new Separator);

    // Props of a version field: Android's and iOS's inputs with their keys.
    const auto version = [](bool own, const QString& title, const QString& pubspec,
                            std::array<std::optional<QString>, 2> values, std::array<QString, 2> keys,
                            const QString& iosProblem = {}) {
        return TriSourceTextField::Props{
            .ownPlatformValues = own,
            .title = title,
            .pubspecValue = pubspec,
            .platforms =
                {{.platform = SupportedPlatform::android, .key = keys[0], .value = values[0]},
                 {.platform = SupportedPlatform::ios, .key = keys[1], .value = values[1], .problem = iosProblem}},
        };
    };
    auto* collapsed = new TriSourceTextField;
    // With own set to false the platform values are not the field's own.
    collapsed->setProps(version(false, QStringLiteral("Visible version"), QStringLiteral("1.0.0"),
                                {QStringLiteral("flutterVersionName"), QStringLiteral("$(FLUTTER_BUILD_NAME)")},
                                {QStringLiteral("versionName"), QStringLiteral("CFBundleShortVersionString")}));
    column->addWidget(collapsed);
    column->addSpacing(8);
    auto* expanded = new TriSourceTextField;
    expanded->setProps(
        version(true, QStringLiteral("Internal version"), QStringLiteral("7"), {QStringLiteral("12"), std::nullopt},
                {QStringLiteral("versionCode"), QStringLiteral("CFBundleVersion")}, QStringLiteral("no ios folder")));
    column->addWidget(expanded);
    column->addSpacing(8);
    auto* markedCollapsed = new TriSourceTextField;
    markedCollapsed->setProps(version(true, QStringLiteral("Visible version"), QStringLiteral("1.0.0"),
                                      {QStringLiteral("2.0"), QStringLiteral("2.0")},
                                      {QStringLiteral("versionName"), QStringLiteral("CFBundleShortVersionString")}));
    column->addWidget(markedCollapsed);
    // The toggle is looked up by name twice here, once to set the property and once to click it.
    markedCollapsed->findChild<QWidget*>(QStringLiteral("toggle"))->setProperty("gallery", true);
    // click is a slot of the button, so it can be called by name; it runs the same path a mouse
    // click would.
    QMetaObject::invokeMethod(markedCollapsed->findChild<QAbstractButton*>(QStringLiteral("toggle")), "click");
    column->addStretch(1);

    // Tall enough for every row above, so the grab holds the whole gallery.
    window.resize(820, 1250);
    window.show();
    if (!grabFile.isEmpty()) {
        // Waits a fixed five seconds rather than for a signal from the sections; the window is the
        // context, so the timer is dropped if the window goes first.
        QTimer::singleShot(5000, &window, [&window, grabFile] {
            // The window and all its children are drawn into a pixmap, saved in the format the
            // file's suffix names.
            window.grab().save(grabFile);
            QApplication::quit();
        });
    }
    // Returns once quit is called after a grab, or when the window is closed.
    return QApplication::exec();
}

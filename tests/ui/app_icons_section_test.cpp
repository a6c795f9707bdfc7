// The icons section: the current icons, the chosen one, and choosing, driven as a user drives it: real
// key and mouse events, widgets found by objectName, outcomes read from signals.

#include "../support/temp_project.h"
#include "control_test_support.h"
#include "fs/icons/launcher_icon_resolution.h"
#include "ui/app_icons_section.h"
#include "ui/icon_frame.h"
#include "ui/icon_image_cache.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <chrono>
#include <filesystem>

using namespace lockstep;
using namespace lockstep::testing;
namespace fs = std::filesystem;

namespace {

// Builds the path of name inside the folder; the file need not exist yet.
QString filePath(const TempProject& folder, const char* name)
{
    return QString::fromStdString(folder.path(name).string());
}

}  // namespace

// QTest runs the private slots in the order declared. init runs before each test, and each _data
// slot fills the rows for the slot of the same name, which then runs once per row.
class AppIconsSectionTest : public QObject {
    Q_OBJECT

private slots:
    // Sets the same light palette before each test, whatever the system uses, so colour checks
    // against the frames' backgrounds do not depend on a theme.
    void init() { QApplication::setPalette(lightPalette()); }

    void iconsAreScaledDownToFitAndCentred_data();
    void iconsAreScaledDownToFitAndCentred();
    void filesThatCannotBeShownLeaveTheirFrameEmpty();
    void theIosPreviewIsFlattenedAndSquareAsWritten();
    void iconFileIsDecodedAgainOnlyWhenItChanged();
    void choosePassesThePickedFileAndCancelDoesNothing_data();
    void choosePassesThePickedFileAndCancelDoesNothing();
    void iconsSectionControlsHaveTheirAccessibleNames();
    void adaptiveIconsAreShownAsLaunchersDrawThem();
    void vectorLayersAreDrawn();
    void variantChoosersAreReachedByKeyboardAndHandOnTheirChoices();
    void onlyThePlatformsOfTheProjectHaveARow_data();
    void onlyThePlatformsOfTheProjectHaveARow();
    void desktopIconsShowTheirFileOrWhichFileIsMissing();
};

// The frame is 64 x 64; a larger image is scaled down by its longer side and centred, and a
// smaller one keeps its own size. For 1024 x 512 the scale is 64/1024, giving 64 x 32 at top (64 -
// 32)/2 = 16. For 100 x 400 it is 16 x 64 at left 24. A 32 x 16 image sits at (16, 24).
void AppIconsSectionTest::iconsAreScaledDownToFitAndCentred_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("shown");

    QTest::newRow("wide, larger: fits the width") << QSize(1024, 512) << QRect(0, 16, 64, 32);
    QTest::newRow("tall, larger: fits the height") << QSize(100, 400) << QRect(24, 0, 16, 64);
    QTest::newRow("smaller: own size") << QSize(32, 16) << QRect(16, 24, 32, 16);
    QTest::newRow("frame size") << QSize(64, 64) << QRect(0, 0, 64, 64);
}

void AppIconsSectionTest::iconsAreScaledDownToFitAndCentred()
{
    QFETCH(QSize, size);
    QFETCH(QRect, shown);

    TempProject folder;
    const QString file = filePath(folder, "icon.png");
    writeImage(file, size.width(), size.height(), QColor(200, 0, 0));

    IconImageCache cache;
    AppIconsSection section(cache);
    // The first three Props fields, as these tests read them, are the iOS icon, the Android icon
    // and the chosen replacement shown as previewIcon.
    section.setProps({fs::path(file.toStdString()), std::nullopt, std::nullopt});
    section.resize(600, 200);
    section.show();
    auto* preview = child<IconFrame>(section, "iosIcon");
    // The image can arrive after setProps returns, so QTRY_VERIFY polls until it is set.
    QTRY_VERIFY(!preview->image().isNull());

    // imageRect is where the image is drawn inside the frame, compared with the row's expected
    // rectangle.
    QCOMPARE(preview->imageRect(), shown);
    // What is on screen: the image inside, nothing but the frame's background around it.
    const QImage drawn = preview->grab().toImage();
    QCOMPARE(drawn.pixelColor(shown.center()), QColor(200, 0, 0));
    // Samples halfway between the frame edge and the image. The guard skips a side where the image
    // touches or nearly touches the edge, since there is no margin there to sample.
    if (shown.top() > 2)
        QVERIFY(drawn.pixelColor(32, shown.top() / 2) != QColor(200, 0, 0));
    if (shown.left() > 2)
        QVERIFY(drawn.pixelColor(shown.left() / 2, 32) != QColor(200, 0, 0));
}

// A missing file and an undecodable file must each leave a null image and an empty imageRect,
// while a good file in the same props still shows.
void AppIconsSectionTest::filesThatCannotBeShownLeaveTheirFrameEmpty()
{
    TempProject folder;
    const QString good = filePath(folder, "good.png");
    const QString broken = filePath(folder, "broken.png");
    writeImage(good, 48, 48, Qt::blue);
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Starts like a PNG but stops short, so only decoding can find it broken.
    file.write("\x89PNG\r\n\x1a\n truncated");
    file.close();

    IconImageCache cache;
    AppIconsSection section(cache);
    // iOS names a file that was never written, Android the broken file, and the preview the good
    // one.
    section.setProps({fs::path(filePath(folder, "missing.png").toStdString()), fs::path(broken.toStdString()),
                      fs::path(good.toStdString())});
    // Waiting for the good preview shows that loading has run. processEvents then delivers any
    // other pending result before the two failures are checked.
    QTRY_VERIFY(!child<IconFrame>(section, "previewIcon")->image().isNull());
    QCoreApplication::processEvents();

    QVERIFY(child<IconFrame>(section, "iosIcon")->image().isNull());
    QVERIFY(child<IconFrame>(section, "androidIcon")->image().isNull());
    QCOMPARE(child<IconFrame>(section, "androidIcon")->imageRect(), QRect());
}

// A 60 x 30 image whose left half is transparent and right half red. The shown iOS preview must be
// square, white where the source was transparent, and red at the bottom right.
void AppIconsSectionTest::theIosPreviewIsFlattenedAndSquareAsWritten()
{
    // Transparent on the left, red on the right, twice as wide as tall: the
    // written iOS icon is square and white where the image is transparent.
    TempProject folder;
    const QString file = filePath(folder, "wide.png");
    QImage image(60, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 30; ++y)
        for (int x = 30; x < 60; ++x)
            image.setPixelColor(x, y, Qt::red);
    QVERIFY(image.save(file));

    IconImageCache cache;
    AppIconsSection section(cache);
    section.setProps({std::nullopt, std::nullopt, fs::path(file.toStdString())});
    auto* preview = child<IconFrame>(section, "previewIcon");
    QTRY_VERIFY(!preview->image().isNull());
    const QImage shown = preview->image();
    QCOMPARE(shown.width(), shown.height());
    // The top-left and bottom-left corners come from the transparent half and must be white, not
    // transparent.
    QCOMPARE(shown.pixelColor(2, 2), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(2, shown.height() - 3), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(shown.width() - 3, shown.height() - 3), QColor(Qt::red));
}

// The cache must decode again only when the file's size or modification time changes.
void AppIconsSectionTest::iconFileIsDecodedAgainOnlyWhenItChanged()
{
    TempProject folder;
    const QString file = filePath(folder, "icon.bmp");
    const fs::path path(file.toStdString());
    writeImage(file, 8, 8, Qt::red, "BMP");
    // The first write time is kept so it can be put back after the file is rewritten.
    const fs::file_time_type written = fs::last_write_time(path);

    IconImageCache cache;
    AppIconsSection section(cache);
    const AppIconsSection::Props props{path, std::nullopt, std::nullopt};
    section.setProps(props);
    auto* ios = child<IconFrame>(section, "iosIcon");
    QTRY_COMPARE(cornerColour(ios), QColor(Qt::red));

    // Same size, same modification time: a rebuild shows what was decoded before.
    writeImage(file, 8, 8, Qt::green, "BMP");
    fs::last_write_time(path, written);
    section.setProps(props);
    // Gives a wrong re-decode time to show before the red is checked again.
    QTest::qWait(50);
    QCOMPARE(cornerColour(ios), QColor(Qt::red));

    // Rewritten later, as a save does: shown anew at the next rebuild.
    fs::last_write_time(path, written + std::chrono::seconds(10));
    section.setProps(props);
    QTRY_COMPARE(cornerColour(ios), QColor(Qt::green));
}

// No note at 1024 or above when square. 2048 x 1024 gets only the not-square warning and 512 x 512
// only the size warning. 300 x 200 gets both, joined by "; and". Text and truncated files are
// refused with a "Not taken" note.
void AppIconsSectionTest::choosePassesThePickedFileAndCancelDoesNothing_data()
{
    // What the picked file holds (none: cancelled), whether it is handed on,
    // and the note under Choose ("FILE" stands for its path; a note ending
    // in "..." is compared up to there).
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("note");
    QTest::newRow("cancelled") << "" << false << "";
    QTest::newRow("square, 1024") << "1024x1024" << true << "";
    QTest::newRow("square, larger") << "1100x1100" << true << "";
    QTest::newRow("not square, small")
        << "300x200" << true
        << "new icon.png is 300 x 200 pixels, not square: every icon stretches it to a square; and smaller than "
           "1024 x 1024: the larger icons enlarge it and look blurred";
    QTest::newRow("wide, large")
        << "2048x1024" << true << "new icon.png is 2048 x 1024 pixels, not square: every icon stretches it to a square";
    QTest::newRow("square, small") << "512x512" << true
                                   << "new icon.png is 512 x 512 pixels, smaller than 1024 x 1024: the larger icons "
                                      "enlarge it and look blurred";
    QTest::newRow("text named .png") << "text" << false
                                     << "Not taken: cannot decode FILE: not an image in a known format";
    QTest::newRow("truncated PNG") << "truncated" << false << "Not taken: cannot decode FILE: ...";
}

void AppIconsSectionTest::choosePassesThePickedFileAndCancelDoesNothing()
{
    QFETCH(QString, content);
    QFETCH(bool, taken);
    QFETCH(QString, note);

    TempProject folder;
    const QString file = filePath(folder, "new icon.png");
    // Text gives a file with no image. Truncated keeps the first half of a valid 64 x 64 PNG's
    // bytes. WxH writes a red image of that size. An empty content writes nothing, since the
    // picker cancels.
    if (content == QStringLiteral("text") || content == QStringLiteral("truncated")) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (content == QStringLiteral("text")) {
            out.write("not an image\n");
        } else {
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(Qt::red);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(image.save(&buffer, "PNG"));
            out.write(bytes.left(bytes.size() / 2));
        }
    } else if (!content.isEmpty()) {
        const QStringList sides = content.split(QLatin1Char('x'));
        writeImage(file, sides[0].toInt(), sides[1].toInt(), Qt::red);
    }

    IconImageCache cache;
    AppIconsSection section(cache);
    QStringList filters;
    // Stands in for the file dialog: it records the filter it is given and returns the file, or
    // nullopt to act as Cancel.
    section.setFilePicker([&](QWidget*, const QString& filter) -> std::optional<fs::path> {
        filters << filter;
        if (content.isEmpty())
            return std::nullopt;
        return fs::path(file.toStdString());
    });
    QList<fs::path> chosen;
    // With section as the context object, the connection is dropped when section is destroyed.
    connect(&section, &AppIconsSection::iconChosen, &section, [&](const fs::path& path) {
        chosen << path;
        // As the form does: the chosen file becomes the pending replacement.
        section.setProps({std::nullopt, std::nullopt, path});
    });
    section.show();
    auto* shown = child<QLabel>(section, "iconChoiceNote");

    // The picker runs during the click, as the filter check right after shows; whether the file is
    // taken may be decided later, hence the QTRY checks.
    QTest::mouseClick(child<QPushButton>(section, "choose"), Qt::LeftButton);

    // Exactly one call, with one filter naming the five accepted extensions.
    QCOMPARE(filters, QStringList{QStringLiteral("Images (*.bmp *.gif *.jpeg *.jpg *.png)")});
    if (taken) {
        QTRY_COMPARE(chosen, QList<fs::path>{fs::path(file.toStdString())});
    } else if (!content.isEmpty()) {
        QTRY_VERIFY(shown->isVisible());
        QVERIFY(chosen.isEmpty());
    } else {
        QTest::qWait(20);
        QVERIFY(chosen.isEmpty());
    }
    // FILE in the expected note becomes the real path. A note ending in "..." is compared as a
    // prefix, because the decoder's own reason for a truncated file follows it.
    note.replace(QStringLiteral("FILE"), file);
    if (note.endsWith(QStringLiteral("..."))) {
        QVERIFY2(shown->text().startsWith(note.chopped(3)), qPrintable(shown->text()));
    } else {
        // A hidden label counts as empty text, so rows that expect no note pass only if the label
        // is hidden.
        QCOMPARE(shown->isVisible() ? shown->text() : QString(), note);
    }

    // The warnings belong to the chosen icon: they go when it does.
    section.setProps({});
    QCOMPARE(shown->isVisible(), !taken && !content.isEmpty());
}

// Screen readers find each frame and the Choose button by these names.
void AppIconsSectionTest::iconsSectionControlsHaveTheirAccessibleNames()
{
    IconImageCache cache;
    AppIconsSection section(cache);
    QCOMPARE(child<QWidget>(section, "iosIcon")->accessibleName(), QStringLiteral("iOS icon"));
    QCOMPARE(child<QWidget>(section, "androidIcon")->accessibleName(), QStringLiteral("Android icon"));
    QCOMPARE(child<QWidget>(section, "previewIcon")->accessibleName(), QStringLiteral("Preview"));
    QCOMPARE(child<QWidget>(section, "choose")->accessibleName(), QStringLiteral("Choose"));
}

// Builds an adaptive icon by hand. The manifest points at @mipmap/ic_launcher, whose v26
// definition has the colour bg as background and @mipmap/fg as foreground, and a green legacy png
// sits beside them.
void AppIconsSectionTest::adaptiveIconsAreShownAsLaunchersDrawThem()
{
    // A background colour under a red foreground that fills the middle of
    // the layer; no monochrome layer, so no themed icon is shown.
    TempProject folder;
    const fs::path dir = folder.dir();
    const QString res = filePath(folder, "android/app/src/main/res");
    QDir().mkpath(res + QStringLiteral("/mipmap-anydpi-v26"));
    QDir().mkpath(res + QStringLiteral("/mipmap-xxxhdpi"));
    QDir().mkpath(res + QStringLiteral("/values"));
    QFile manifest(filePath(folder, "android/app/src/main/AndroidManifest.xml"));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    manifest.write("<manifest><application android:icon=\"@mipmap/ic_launcher\"/></manifest>");
    manifest.close();
    QFile definition(res + QStringLiteral("/mipmap-anydpi-v26/ic_launcher.xml"));
    QVERIFY(definition.open(QIODevice::WriteOnly));
    definition.write("<adaptive-icon><background android:drawable=\"@color/bg\"/>"
                     "<foreground android:drawable=\"@mipmap/fg\"/></adaptive-icon>");
    definition.close();
    QFile colours(res + QStringLiteral("/values/colors.xml"));
    QVERIFY(colours.open(QIODevice::WriteOnly));
    // bg is blue here, which is what the area around the foreground is checked against below.
    colours.write("<resources><color name=\"bg\">#0000FF</color></resources>");
    colours.close();
    QImage foreground(108, 108, QImage::Format_ARGB32);
    foreground.fill(Qt::transparent);
    // The red square covers 36 to 72 of 108 pixels, the middle third of the layer.
    for (int y = 36; y < 72; ++y)
        for (int x = 36; x < 72; ++x)
            foreground.setPixelColor(x, y, Qt::red);
    QVERIFY(foreground.save(res + QStringLiteral("/mipmap-xxxhdpi/fg.png")));
    writeImage(res + QStringLiteral("/mipmap-xxxhdpi/ic_launcher.png"), 48, 48, Qt::green);

    IconImageCache cache;
    AppIconsSection section(cache);
    AppIconsSection::Props props;
    props.projectDir = dir;
    // resolveAndroidIcon reads the project folder; its result is handed to the section as a shared
    // const value.
    props.android = std::make_shared<const AndroidIconResolution>(resolveAndroidIcon(dir));
    section.setProps(props);
    section.show();
    auto* android = child<IconFrame>(section, "androidIcon");
    QTRY_VERIFY(!android->image().isNull());
    const QImage shown = android->image();
    // The centre shows the red foreground and a point an eighth of the way down shows the blue
    // background. The corner is transparent because the icon is drawn as a circle.
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 8), QColor(Qt::blue));
    QCOMPARE(shown.pixelColor(0, 0).alpha(), 0);  // outside the circle
    auto* legacy = child<IconFrame>(section, "androidLegacyIcon");
    QVERIFY(legacy->isVisible());
    // The legacy png is shown in its own frame; with no monochrome layer, the themed frame stays
    // hidden.
    QTRY_COMPARE(cornerColour(legacy), QColor(Qt::green));
    QVERIFY(!child<IconFrame>(section, "androidThemedIcon")->isVisible());
}

// Uses the vectoricon fixture, whose foreground and monochrome layers are vector drawables. Both
// the adaptive frame and the themed frame must show drawn shapes.
void AppIconsSectionTest::vectorLayersAreDrawn()
{
    // The fixture's foreground is a vector drawable (a red square left of a
    // blue one in the upper half), also its monochrome layer.
    TempProject folder("vectoricon");
    IconImageCache cache;
    AppIconsSection section(cache);
    AppIconsSection::Props props;
    props.projectDir = folder.dir();
    props.android = std::make_shared<const AndroidIconResolution>(resolveAndroidIcon(folder.dir()));
    section.setProps(props);
    section.show();
    auto* android = child<IconFrame>(section, "androidIcon");
    QTRY_VERIFY(!android->image().isNull());
    const QImage shown = android->image();
    // The image is split into 12 cells, so unit * 3 and unit * 8 land inside the red and blue
    // squares, and (6, 1) is the top centre above both.
    const int unit = shown.width() / 12;  // the shown 72 units in cells of 6
    QCOMPARE(shown.pixelColor(unit * 3, unit * 3), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(unit * 8, unit * 3), QColor(Qt::blue));
    // The top centre must show a fixed colour from the fixture rather than either square.
    QCOMPARE(shown.pixelColor(unit * 6, unit), QColor(0x1b, 0x5e, 0x20));
    auto* themed = child<IconFrame>(section, "androidThemedIcon");
    QVERIFY(themed->isVisible());
    QTRY_VERIFY(!themed->image().isNull());
    // The themed icon must tell the square apart from the area above it, so the monochrome layer
    // was drawn rather than a flat fill.
    QVERIFY(themed->image().pixelColor(unit * 3, unit * 3) != themed->image().pixelColor(unit * 6, unit));
}

// The variants panel opens with Space and is entered with Tab. The colour field emits only a
// complete colour, the image buttons emit the picked path, and clearing emits nullopt. Without a
// replacement icon the panel is disabled.
void AppIconsSectionTest::variantChoosersAreReachedByKeyboardAndHandOnTheirChoices()
{
    IconImageCache cache;
    AppIconsSection section(cache);
    // Every pick returns the same path, so each image button's emitted value is known.
    section.setFilePicker([](QWidget*, const QString&) { return std::optional(fs::path("/tmp/glyph.png")); });
    QList<QPair<IconVariant, std::optional<std::string>>> chosen;
    connect(&section, &AppIconsSection::variantChosen, &section,
            [&chosen](IconVariant variant, const std::optional<std::string>& value) {
                chosen.append({variant, value});
            });
    // A replacement icon is set because the variants are disabled without one, as the end of the
    // test shows.
    section.setProps({std::nullopt, std::nullopt, fs::path("/tmp/icon.png")});
    section.show();
    // Waits until the window is on screen so focus and key events reach the widgets.
    QVERIFY(QTest::qWaitForWindowExposed(&section));

    auto* disclosure = child<QWidget>(section, "variantsDisclosure");
    QCOMPARE(disclosure->accessibleName(), QStringLiteral("Icon variants"));
    auto* colour = child<QLineEdit>(section, "backgroundColor");
    QVERIFY(!colour->isVisible());
    disclosure->setFocus();
    QTest::keyClick(disclosure, Qt::Key_Space);
    QVERIFY(colour->isVisible());

    // Tab leads from the disclosure into the choices.
    QTest::keyClick(disclosure, Qt::Key_Tab);
    QTRY_VERIFY(colour->hasFocus());
    // Five hex digits are not yet a colour, so nothing is emitted. The sixth completes it, and the
    // field emits once with a leading '#', giving #123456.
    QTest::keyClicks(colour, QStringLiteral("12345"));
    QVERIFY(chosen.isEmpty());  // not a colour yet
    QTest::keyClicks(colour, QStringLiteral("6"));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.last().first, IconVariant::background);
    QCOMPARE(chosen.last().second, std::optional<std::string>("#123456"));

    auto* monochrome = child<QPushButton>(section, "chooseMonochrome");
    QCOMPARE(monochrome->accessibleName(), QStringLiteral("Monochrome image"));
    monochrome->setFocus();
    QTest::keyClick(monochrome, Qt::Key_Space);
    QCOMPARE(chosen.last().first, IconVariant::monochrome);
    QCOMPARE(chosen.last().second, std::optional<std::string>("/tmp/glyph.png"));
    auto* foreground = child<QPushButton>(section, "chooseForeground");
    QCOMPARE(foreground->accessibleName(), QStringLiteral("Adaptive foreground image"));
    foreground->setFocus();
    QTest::keyClick(foreground, Qt::Key_Space);
    QCOMPARE(chosen.last().first, IconVariant::foreground);

    // Props with a monochrome variant already chosen. The button then shows only the file name,
    // and the clear button appears.
    section.setProps({std::nullopt,
                      std::nullopt,
                      fs::path("/tmp/icon.png"),
                      {},
                      nullptr,
                      nullptr,
                      {.monochrome = std::string("/tmp/glyph.png")}});
    QCOMPARE(monochrome->text(), QStringLiteral("glyph.png"));
    auto* clear = child<QPushButton>(section, "clearMonochrome");
    QVERIFY(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(chosen.last().first, IconVariant::monochrome);
    // Clearing emits the monochrome variant with nullopt, meaning the choice is removed.
    QCOMPARE(chosen.last().second, std::nullopt);

    // Without a replacement the variants have nothing to go with.
    section.setProps({});
    QVERIFY(!child<QWidget>(section, "variants")->isEnabled());
}

// Each row lists platform names and the frames that must show. Linux never gets an icon row, and
// on its own it shows the noIcons message.
void AppIconsSectionTest::onlyThePlatformsOfTheProjectHaveARow_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("six") << "ios android macos web windows linux"
                         << QStringList{"iosIcon", "androidIcon", "macosIcon", "webIcon", "windowsIcon"};
    QTest::newRow("desktop only") << "macos windows linux" << QStringList{"macosIcon", "windowsIcon"};
    QTest::newRow("Android and the web") << "android web" << QStringList{"androidIcon", "webIcon"};
    QTest::newRow("Linux alone: says it has none") << "linux" << QStringList{"noIcons"};
}

void AppIconsSectionTest::onlyThePlatformsOfTheProjectHaveARow()
{
    QFETCH(QString, names);
    QFETCH(QStringList, shown);

    // Names are matched against platformName's text, so the row strings must use exactly those
    // spellings.
    std::vector<SupportedPlatform> platforms;
    for (const SupportedPlatform platform : allPlatforms()) {
        if (names.split(QLatin1Char(' ')).contains(QLatin1String(platformName(platform))))
            platforms.push_back(platform);
    }
    AppIconsSection::Props props;
    props.platforms = platforms;
    // macOS, web and Windows get desktop entries, each marked as having no file.
    for (const SupportedPlatform platform : platforms) {
        if (platform != SupportedPlatform::ios && platform != SupportedPlatform::android &&
            platform != SupportedPlatform::linuxDesktop)
            props.desktopIcons.push_back({platform, {std::string(platformName(platform)) + "/icon.png", false}});
    }
    IconImageCache cache;
    AppIconsSection section(cache);
    section.setProps(props);
    // isVisibleTo works while the section is not shown, which is why it is used instead of
    // isVisible.
    for (const char* name : {"iosIcon", "androidIcon", "macosIcon", "webIcon", "windowsIcon", "noIcons"})
        QVERIFY2(child<QWidget>(section, name)->isVisibleTo(&section) == shown.contains(QLatin1String(name)), name);
    // With no icon to make, nothing can be chosen.
    QCOMPARE(child<QWidget>(section, "choose")->isEnabled(), !shown.contains(QStringLiteral("noIcons")));
}

// Desktop rows show the icon each platform has on disk, or mark a missing one. Once a replacement
// is chosen, a preview of it appears beside each row at the same height.
void AppIconsSectionTest::desktopIconsShowTheirFileOrWhichFileIsMissing()
{
    // macOS and the web have their files, Windows's is not there.
    TempProject folder;
    const std::string macos = "macos/Runner/Assets.xcassets/AppIcon.appiconset/app_icon_1024.png";
    const std::string web = "web/icons/Icon-192.png";
    const std::string windows = "windows/runner/resources/app_icon.ico";
    QDir().mkpath(filePath(folder, "macos/Runner/Assets.xcassets/AppIcon.appiconset"));
    QDir().mkpath(filePath(folder, "web/icons"));
    writeImage(filePath(folder, macos.c_str()), 128, 128, Qt::red);
    writeImage(filePath(folder, web.c_str()), 192, 192, Qt::green);
    // The replacement: blue with a transparent corner.
    QImage replacement(64, 64, QImage::Format_ARGB32);
    replacement.fill(Qt::blue);
    replacement.setPixelColor(0, 0, Qt::transparent);
    QVERIFY(replacement.save(filePath(folder, "new.png")));

    AppIconsSection::Props props;
    props.projectDir = folder.dir();
    props.platforms = {SupportedPlatform::ios, SupportedPlatform::macos, SupportedPlatform::web,
                       SupportedPlatform::windows};
    // The flag marks whether each desktop file exists: macOS and the web yes, Windows no.
    props.desktopIcons = {{SupportedPlatform::macos, {macos, true}},
                          {SupportedPlatform::web, {web, true}},
                          {SupportedPlatform::windows, {windows, false}}};
    IconImageCache cache;
    AppIconsSection section(cache);
    section.setProps(props);
    section.show();

    QTRY_COMPARE(cornerColour(child<IconFrame>(section, "macosIcon")), QColor(Qt::red));
    QTRY_COMPARE(cornerColour(child<IconFrame>(section, "webIcon")), QColor(Qt::green));
    auto* missing = child<IconFrame>(section, "windowsIcon");
    QVERIFY(missing->isVisible());
    QVERIFY(missing->image().isNull());
    // A missing file leaves the frame empty and its tooltip names the expected path.
    QCOMPARE(missing->toolTip(), QStringLiteral("Windows icon: no file at ") + QString::fromStdString(windows));
    QVERIFY(child<QWidget>(section, "windowsIconMissing")->isVisible());
    QVERIFY(!child<QWidget>(section, "macosIconMissing")->isVisible());
    QCOMPARE(child<IconFrame>(section, "macosIcon")->toolTip(),
             QStringLiteral("macOS icon: ") + QString::fromStdString(macos));

    // Nothing chosen: no preview beside them. Chosen: the image as it is, alpha and all, on each.
    const QStringList previews = {"previewMacosIcon", "previewWebIcon", "previewWindowsIcon"};
    for (const QString& name : previews)
        QVERIFY(!child<QWidget>(section, name.toLatin1().constData())->isVisible());
    // Setting the replacement icon makes a preview appear for each desktop platform.
    props.previewIcon = folder.path("new.png");
    section.setProps(props);
    for (const QString& name : previews) {
        auto* preview = child<IconFrame>(section, name.toLatin1().constData());
        QVERIFY(preview->isVisible());
        QTRY_VERIFY(!preview->image().isNull());
        // Unlike the iOS preview, which is flattened onto white, desktop previews keep the
        // transparent corner.
        QCOMPARE(preview->image().pixelColor(0, 0).alpha(), 0);
        QCOMPARE(preview->image().pixelColor(32, 32), QColor(Qt::blue));
    }
    // Beside the rows of the current icons.
    QCOMPARE(child<QWidget>(section, "previewWindowsIcon")->mapTo(&section, QPoint()).y(),
             missing->mapTo(&section, QPoint()).y());
}

// Supplies main, which runs the private slots with their data rows.
QTEST_MAIN(AppIconsSectionTest)
#include "app_icons_section_test.moc"

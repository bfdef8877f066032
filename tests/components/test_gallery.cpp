/*
 * Renders the component gallery in light and dark at two widths, saves the pictures, and fails on
 * a Qt warning or on a part that comes out in one flat colour. The set-up loads assets, fonts and
 * header services once; each row then sets the global theme flag, shows a new gallery, waits for
 * it to come to rest and grabs it whole, then section by section and child by child. Warnings
 * reach the test through a message handler that writes to a list shared by this file. The paths
 * come from the environment variables TANDIRO_ASSETS and TANDIRO_BIN.
 */
#include <QDir>
#include <QGlyphRun>
#include <QRawFont>
#include <QScrollArea>
#include <QTest>
#include <QTextLayout>

#include "components/HeaderServices.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "shared/WidgetWaits.h"
#include "ui/ComponentGallery.h"
#include "ui/GalleryChoiceSections.h"
#include "ui/HeaderServicesInstall.h"

namespace {

// Kept at file level because a Qt message handler is a plain function pointer and can carry no
// state of its own. Each row clears the list before it starts.
QStringList s_warnings;
QtMessageHandler s_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // Two notes are not ours: the offscreen platform has no window hints, and Qt says
    // once that it shapes Hindi in a Latin face through the Devanagari fallback.
    const bool platformNote =
        message.contains(QLatin1String("propagateSizeHints")) ||
        message.trimmed().startsWith(QLatin1String("OpenType support missing"));
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !platformNote) {
        s_warnings << message;
    }
    // Messages are passed on, the ignored ones too, so the test log still shows them.
    if (s_previous) {
        s_previous(type, context, message);
    }
}

// True when an image holds more than one colour.
bool drawsSomething(const QImage &image) {
    // The image needs at least one pixel, as its corner is the colour to compare with. ARGB32
    // stores one QRgb per pixel, which the cast of each scan line relies on.
    const QImage flat = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = flat.pixel(0, 0);
    // Every second line is read to save time, so a mark counts only if it touches an even line.
    for (int y = 0; y < flat.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(flat.constScanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            if (line[x] != first) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class GalleryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        const QString fonts =
            qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data/assets/fonts");
        QVERIFY2(AppFonts::loadFaces(fonts) > 0, qPrintable(fonts));
        // A face that answers to another name would mean a substitute, and the pictures would show
        // the wrong letters.
        for (const char *face :
             {"Manrope", "Poppins", "Roboto", "Inter", "Courier Prime", "Material Icons"}) {
            QCOMPARE(AppFonts::family(QString::fromLatin1(face)), QString::fromLatin1(face));
        }
        // An emoji in a text of the shipped faces is drawn from the colour face, not as
        // an empty box.
        QTextLayout layout(QStringLiteral("Bill \U0001F9FE ready"),
                           AppFonts::font(QStringLiteral("Manrope"), 16, 400));
        // Glyph runs exist only once the text has been laid out in a line. Each run names the face
        // really used, fallbacks included.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList faces;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            faces << run.rawFont().familyName();
        }
        QVERIFY2(faces.contains(QStringLiteral("Noto Color Emoji")),
                 qPrintable(faces.join(QLatin1Char(','))));
        installHeaderServices();
        // The pictures go to a directory beside TANDIRO_BIN; mkpath also succeeds when it is
        // already there.
        m_out = QDir(qEnvironmentVariable("TANDIRO_BIN"))
                    .absoluteFilePath(QStringLiteral("../gallery"));
        QVERIFY(QDir().mkpath(m_out));
    }
    void cleanupTestCase() {
        // The flag outlives the gallery, and the last row leaves it set to dark.
        appIsDark = false;
        HeaderServices::install({});
    }

    void renders_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light 449") << false << 449;
        QTest::newRow("light 1280") << false << 1280;
        QTest::newRow("dark 449") << true << 449;
        QTest::newRow("dark 1280") << true << 1280;
    }
    void renders() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        // Set before the gallery is built, so anything that reads the flag during construction
        // already sees this row's theme.
        appIsDark = dark;
        s_warnings.clear();
        // Installed before the gallery exists, so warnings from building, laying out and painting
        // it are all caught.
        s_previous = qInstallMessageHandler(collect);
        ComponentGallery gallery;
        gallery.resize(width, 800);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        // The entrance animations run their course: the last row ends after 1350 ms.
        QVERIFY(widgetwaits::settled(&gallery));
        QWidget *content = gallery.content();
        // The window is only 800 high. Stretching the content to its hinted height lets grab paint
        // it to the end, since grab draws the widget itself and not the part the viewport shows.
        const int height = content->sizeHint().height();
        content->resize(content->width(), qMax(height, content->height()));
        QVERIFY(widgetwaits::drawn(content));
        const QImage page = content->grab().toImage();
        // Restored before the check, so messages from saving the pictures do not count.
        qInstallMessageHandler(s_previous);
        QVERIFY2(s_warnings.isEmpty(), qPrintable(s_warnings.join(QLatin1Char('\n'))));

        const QString name =
            QStringLiteral("%1/gallery-%2-%3.png")
                .arg(m_out, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                .arg(width);
        QVERIFY(page.save(name));
        // The content must fill the viewport's width exactly, with nothing cut off at the side.
        // The grab is measured in device pixels, so this holds at a pixel ratio of 1.
        QCOMPARE(page.width(), gallery.findChild<QScrollArea *>()->viewport()->width());

        QStringList sections{"text",    "buttons", "fields",  "formatters", "search",
                             "headers", "boxes",   "loaders", "animations"};
        int choiceCount = 0;
        const char *const *choice = galleryChoiceSectionNames(&choiceCount);
        for (int i = 0; i < choiceCount; ++i) {
            sections << QString::fromLatin1(choice[i]);
        }
        for (const QString &section : sections) {
            // Sections are found by object name, such as "gallery_text"; a section that is renamed
            // or left out fails here.
            auto *box = content->findChild<QWidget *>(QStringLiteral("gallery_") + section);
            QVERIFY2(box != nullptr, qPrintable(section));
            const QImage picture = box->grab().toImage();
            QVERIFY2(drawsSomething(picture), qPrintable(section));
            // The name is copied first because replace changes a string in place:
            // "gallery-dark-449.png" gives "gallery-dark-449-text.png".
            QVERIFY(picture.save(QString(name).replace(QStringLiteral(".png"),
                                                       QLatin1Char('-') + section + ".png")));
            // Every component of a section draws something of its own too.
            for (QWidget *child :
                 box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                // Hidden or empty children have no picture to judge, and an empty image would lack
                // the corner pixel that drawsSomething reads.
                if (child->isVisible() && child->width() > 0 && child->height() > 0) {
                    QVERIFY2(
                        drawsSomething(child->grab().toImage()),
                        qPrintable(section + QLatin1Char('/') + child->metaObject()->className()));
                }
            }
        }
    }

private:
    QString m_out;
};

QTEST_MAIN(GalleryTest)
#include "test_gallery.moc"

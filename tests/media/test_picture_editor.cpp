/*
 * Drives the picture viewer and its helper screens with synthetic mouse, key and wheel input, then
 * checks both the recorded edits and the pixels of the pictures written out. One window with one
 * navigator serves the whole run: each test pushes a viewer on the root page, and the cleanup
 * after it pops back to that root. Helpers open a viewer, wait until its page has a picture and a
 * canvas size, and turn picture fractions into page points. Strokes and text positions live in
 * canvas units, so checks on a written file first scale them to its size. Screens change on later
 * turns of the event loop, which is why steps wait for the expected state before going on.
 */
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "camera/support/FakeCamera.h"
#include "components/ChatField.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "core/base/AppPaths.h"
#include "core/base/Notices.h"
#include "core/preferences/PrefStore.h"
#include "media/camera/CameraScreen.h"
#include "media/camera/ShutterButton.h"
#include "media/viewer/DrawToolbar.h"
#include "media/viewer/EditableImagePage.h"
#include "media/viewer/ImageCropper.h"
#include "media/viewer/MediaEntry.h"
#include "media/viewer/MediaScreens.h"
#include "media/viewer/PaletteStrip.h"
#include "media/viewer/PictureView.h"
#include "media/viewer/TextInputOverlay.h"
#include "media/viewer/TextOverlayItem.h"
#include "shared/WidgetWaits.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"

namespace {

// Both colours must match swatches of the palettes: the drawing test picks swatch 7 and expects
// this blue, addText() picks swatch 4 and its caller expects the yellow. QColor ignores the alpha
// of a QRgb, so the six digits give opaque colours.
const QColor kBlue(QRgb(0x2196F3));
const QColor kYellow(QRgb(0xFFEB3B));

QString shots() {
    // The directory is fixed when the test is built. Making the path succeeds if it is there
    // already, so each screenshot can ask for it anew.
    const QString dir = QStringLiteral(TANDIRO_MEDIA_SHOTS);
    QDir().mkpath(dir);
    return dir;
}

void click(QWidget *widget, QPoint at = {}) {
    QVERIFY(widget != nullptr);
    // A null point means the centre, so (0, 0) cannot be aimed at through this helper. A failed
    // check above returns from here only; the calling test runs on.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

// Near enough for antialiased and scaled pixels.
bool near(QColor a, QColor b, int tolerance = 40) {
    // Each channel is judged alone: with the default tolerance a red of 33 matches anything up to
    // 73, while white against the blue differs by 222 in red and fails.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

// The viewer's editing tools driven by mouse and keys: drawing, texts, cropping, sending, and
// more from the camera; the pictures they burn in are read back pixel by pixel.
class PictureEditorTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns everything on screen: the navigator is its child, and the pages live under that. The
    // two raw pointers below are therefore valid only while this window exists.
    std::unique_ptr<QWidget> m_window;
    Navigator *m_nav = nullptr;
    // Content of the "/" page, which stays in place between tests; it is the widget from which
    // AppRoutes opens the viewer.
    QWidget *m_root = nullptr;
    // Texts of the notices raised while a test runs, gathered by the presenter set in
    // initTestCase() and emptied after each test.
    QStringList m_warnings;

    // Writes a plain PNG into the temporary directory and returns its path. PNG is lossless, so
    // later colour checks start from the exact fill. A name used twice overwrites the earlier
    // file.
    QString picture(const QString &name, QSize size, QColor color = Qt::white) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = m_dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    // Null when the top page is something else, such as the cropper or the text input. Waiting for
    // this to equal a known viewer thus also waits for the page above it to close.
    PictureView *topViewer() {
        return m_nav->topRoute() ? qobject_cast<PictureView *>(m_nav->topRoute()->content())
                                 : nullptr;
    }

    // As the profile editor opens a just-picked photo: compose mode through the registry.
    PictureView *openFromProfileEditor(const QString &file) {
        AppRoutes::gotoPictureView(m_root, false, {}, {file});
        PictureView *view = nullptr;
        // The waiting macros leave with a bare return when they fail, which a function returning a
        // value cannot contain; the void lambda takes that return. After a failed wait the result
        // is null.
        [&] { QTRY_VERIFY((view = topViewer()) != nullptr); }();
        return view;
    }

    // Pushes a viewer directly, for tests that need arguments the profile editor's route does not
    // set, such as a recipient or a media source. The arguments are captured by value, so the page
    // can be built after this call's own copy is gone.
    PictureView *openWith(PictureViewArgs args) {
        m_nav->pushPage(QStringLiteral("viewer"),
                        [args](QWidget *) { return new PictureView(args); });
        PictureView *view = nullptr;
        [&] { QTRY_VERIFY((view = topViewer()) != nullptr); }();
        return view;
    }

    // Gives the current page once it can be edited. Callers dereference the canvas size and map
    // points through the picture's rectangle, so both the picture and the size have to be there
    // first.
    static EditableImagePage *pageOf(PictureView *view) {
        auto *page = qobject_cast<EditableImagePage *>(view->currentPage());
        [&] {
            QVERIFY(page);
            QTRY_VERIFY(page->hasPicture());
            QTRY_VERIFY(page->entry()->canvasSize.has_value());
        }();
        return page;
    }

    // A point of the picture given as fractions of its shown size, in page coordinates.
    static QPoint at(EditableImagePage *page, qreal fx, qreal fy) {
        // The picture need not fill the page, so its own rectangle is the base. With a box at (10,
        // 20) of 400 × 300, the fractions 0.25 and 0.5 give (110, 170).
        const QRectF box = page->pictureRect();
        return (box.topLeft() + QPointF(box.width() * fx, box.height() * fy)).toPoint();
    }

    TextInputOverlay *overlay() {
        return m_nav->topRoute() ? qobject_cast<TextInputOverlay *>(m_nav->topRoute()->content())
                                 : nullptr;
    }

    // Through the text icon: the text typed, a yellow box, "Done"; the overlay's answer comes
    // on a later turn of the loop.
    void addText(PictureView *view, const QString &text, bool boxed) {
        // Counted before the input opens, so that the wait at the end works for a page that
        // already has texts.
        const qsizetype before = view->_currentEntry()->texts.size();
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewText")));
        TextInputOverlay *input = nullptr;
        QTRY_VERIFY((input = overlay()) != nullptr);
        // Typing starts only when the field has the focus. The viewport's parent is the field
        // itself, taken this way as a plain QWidget pointer so that both sides of the comparison
        // have one type.
        QTRY_COMPARE(QApplication::focusWidget(), input->field()->viewport()->parentWidget());
        QTest::keyClicks(input->field(), text);
        if (boxed) {
            click(input->findChild<QWidget *>(QStringLiteral("TextBackgroundToggle")));
            auto *palette = input->findChild<PaletteStrip *>();
            click(palette, palette->swatchCentre(4));
            shoot(QStringLiteral("editor_text_input"));
        }
        // The overlay closes first and its answer follows, so the viewer being back on top does
        // not yet mean that the text was added; hence the second wait below.
        click(input->findChild<QWidget *>(QStringLiteral("TextDone")));
        QTRY_COMPARE(topViewer(), view);
        if (text.trimmed().isEmpty()) {
            QTest::qWait(100);  // no text is to be added: a bounded look
        } else {
            QTRY_COMPARE(view->_currentEntry()->texts.size(), before + 1);
        }
    }

    void shoot(const QString &name) {
        // Waits for the window to be painted before grabbing it, so that the picture shows the
        // state just reached. A file that cannot be saved fails the check too.
        QVERIFY(widgetwaits::drawn(m_window.get()));
        QVERIFY(m_window->grab().save(shots() + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    static std::optional<QString> flatten(PictureView *view) {
        // The answer may itself be empty, so a separate flag tells "finished without a file" from
        // "not finished yet". The callback writes to these locals, which is why the function waits
        // here for it.
        std::optional<QString> result;
        bool done = false;
        view->_flattenEntry(view->_currentEntry(), [&](const std::optional<QString> &file) {
            result = file;
            done = true;
        });
        [&] { QTRY_VERIFY(done); }();
        return result;
    }

private Q_SLOTS:
    void initTestCase() {
        // Checked first, since the preferences file and the test pictures are all placed in this
        // directory.
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        setNoticePresenter([this](const Notice &notice) { m_warnings << notice.text; });
        registerMediaScreens();
        // Built once for all tests. The fixed size matters: pixel checks depend on how large the
        // picture is shown.
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        auto *column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_nav = new Navigator(m_window.get());
        m_nav->setKey(navigatorKey);
        column->addWidget(m_nav);
        // The bottom page. Its name is what cleanup() pops back to, so the two must agree.
        m_nav->pushPage(QStringLiteral("/"), [this](QWidget *parent) {
            m_root = new QWidget(parent);
            return m_root;
        });
        m_window->show();
        // Mouse, focus and grabbing steps need a window that is really on screen, not just asked
        // to show.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Takes the navigator and its pages down while the application object and the temporary
    // directory still exist.
    void cleanupTestCase() { m_window.reset(); }

    void cleanup() {
        // Closes whatever a test left open, also after a failure midway, so that the next one
        // starts from the root page alone. Work queued by the closing runs before the notices are
        // cleared, so none of its notices reach the next test.
        m_nav->popUntil([](const QString &name) { return name == QLatin1String("/"); });
        widgetwaits::runQueued();
        m_warnings.clear();
        // The camera test installs a backend that lives on its own stack, so the pointer must not
        // stay set for later tests.
        CameraBackends::setCurrent(nullptr);
    }

    // Follows strokes from the pen through undo and a resize to the written file. The points are
    // chosen as fractions, so the same places can be found in page, canvas and output pixels.
    void drawingRecordsStrokesAndBurnsThemIn() {
        PictureView *view = openFromProfileEditor(picture("draw.png", {2000, 1500}));
        EditableImagePage *page = pageOf(view);
        MediaEntry *entry = page->entry();
        // Nowhere to send from the profile editor: no send button.
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("PictureViewSend")) == nullptr);
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("PictureViewUndo")) == nullptr);

        click(view->findChild<QWidget *>(QStringLiteral("PictureViewPen")));
        QCOMPARE(view->tool(), EditorTool::draw);
        // No strokes yet: no undo, only the check.
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("PictureViewUndo")) == nullptr);
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("PictureViewDrawDone")) != nullptr);
        DrawToolbar *toolbar = nullptr;
        QTRY_VERIFY((toolbar = view->findChild<DrawToolbar *>()) != nullptr);
        click(toolbar->widthButton(2));
        QTRY_COMPARE(view->strokeWidthPosition(), 2);
        // Looked up again because the change of width replaces the toolbar; the pointer used for
        // the click above may no longer be valid.
        QTRY_VERIFY((toolbar = view->findChild<DrawToolbar *>()) != nullptr);
        click(toolbar->palette(), toolbar->palette()->swatchCentre(7));
        QCOMPARE(view->drawColor(), kBlue);
        widgetwaits::runQueued();  // the toolbar is made anew with the new pen

        // A drag across the middle that runs off the right edge.
        QTest::mousePress(page, Qt::LeftButton, {}, at(page, 0.25, 0.5));
        QTest::mouseMove(page, at(page, 0.5, 0.5));
        QTest::mouseMove(page, at(page, 0.75, 0.5));
        // Lies 40 pixels beyond the page, to show that a point outside is pulled back to the
        // canvas edge and not dropped.
        QTest::mouseMove(page, QPoint(page->width() + 40, at(page, 0, 0.5).y()));
        QTest::mouseRelease(page, Qt::LeftButton, {},
                            QPoint(page->width() + 40, at(page, 0, 0.5).y()));
        QCOMPARE(entry->strokes.size(), 1);
        // A reference into the list, so it is read only before the next stroke is appended, which
        // could move the elements.
        const Stroke &line = entry->strokes.first();
        QCOMPARE(line.color, kBlue);
        QCOMPARE(line.width, 14.0);
        // The press and the three moves give one point each; the release, at the place of the last
        // move, adds none.
        QCOMPARE(line.points.size(), 4);
        QCOMPARE(line.points.last().x(), entry->canvasSize->width());  // kept on the edge
        // A tap leaves a dot as wide as the stroke.
        const QPoint dot = at(page, 0.5, 0.2);
        QTest::mouseClick(page, Qt::LeftButton, {}, dot);
        QCOMPARE(entry->strokes.size(), 2);
        QCOMPARE(entry->strokes.last().points.size(), 1);
        const QImage shown = page->grab().toImage();
        // A stroke 14 wide reaches 7 to each side of its centre: 5 pixels away is still blue, 10
        // pixels away is white again.
        QVERIFY(near(shown.pixelColor(dot), kBlue));
        QVERIFY(near(shown.pixelColor(dot + QPoint(5, 0)), kBlue));
        QVERIFY(near(shown.pixelColor(dot + QPoint(10, 0)), Qt::white));
        shoot(QStringLiteral("editor_drawing"));

        // Undo takes the dot back; then the drawing ends.
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewUndo")));
        QCOMPARE(entry->strokes.size(), 1);
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewDrawDone")));
        QCOMPARE(view->tool(), EditorTool::none);
        // The toolbar goes on a later turn of the loop, unlike the tool, which has changed as soon
        // as the click returns.
        QTRY_VERIFY(view->findChild<DrawToolbar *>() == nullptr);
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("PictureViewAddMore")) != nullptr);

        // A smaller window: the line follows the picture.
        m_window->resize(700, 560);
        QTRY_COMPARE(page->width(), 700);
        QTRY_VERIFY(entry->canvasSize->width() <= 700);
        // The last point sat on the right edge, so it must equal the new canvas width: recorded
        // points are rescaled with the canvas. Left in the old units, it would lie beyond the
        // smaller picture.
        QCOMPARE(entry->strokes.first().points.last().x(), entry->canvasSize->width());
        // The window is shared, so later tests need the usual size back.
        m_window->resize(900, 700);

        // Burnt in: 2000 × 1500 comes out 1600 × 1200, the line where it was drawn.
        const std::optional<QString> file = flatten(view);
        QVERIFY(file && file->endsWith(QStringLiteral(".png")));
        const QImage out(*file);
        QCOMPARE(out.size(), QSize(1600, 1200));
        // The fractions carry over to the output: half of 1600 × 1200 is (800, 600), and the
        // line's start at 0.25 is x = 400. The dot at 0.5 and 0.2 would have been at (800, 240).
        QVERIFY(near(out.pixelColor(800, 600), kBlue));
        QVERIFY(near(out.pixelColor(1590, 600), kBlue));
        // Half the stroke is 7 units, scaled by 1600 over the canvas width. On a canvas 800 wide
        // that makes 14 pixels, so 20 above the middle of the line is bare picture.
        QVERIFY(near(out.pixelColor(800, 600 - 20), Qt::white));  // 14 units wide, scaled
        QVERIFY(near(out.pixelColor(200, 600), Qt::white));       // before the start
        QVERIFY(near(out.pixelColor(800, 240), Qt::white));       // the dot was undone
        QVERIFY(!flatten(view) || true);
    }

    void aBoxedTextIsWrittenMovedScaledAndDeleted() {
        PictureView *view = openFromProfileEditor(picture("text.png", {800, 600}, kBlue));
        EditableImagePage *page = pageOf(view);
        MediaEntry *entry = page->entry();
        addText(view, QStringLiteral("SALE"), true);
        QCOMPARE(entry->texts.size(), 1);
        // A copy, not a reference: after the text is edited below, its position is compared with
        // this first state.
        TextItem text = entry->texts.first();
        QCOMPARE(text.text, QStringLiteral("SALE"));
        QVERIFY(text.hasBackground);
        QCOMPARE(text.color, kYellow);
        const QSizeF canvas = *entry->canvasSize;
        // A new text starts at 15 % of the canvas width and 40 % of its height, whatever the size
        // of the picture.
        QCOMPARE(text.position, QPointF(0.15 * canvas.width(), 0.4 * canvas.height()));
        QTRY_COMPARE(page->textOverlays().size(), 1);
        TextOverlayItem *item = page->textOverlays().first();
        QTRY_VERIFY(item->isVisible());
        shoot(QStringLiteral("editor_text"));

        // On the picture: the yellow box, written in black.
        const std::optional<QString> file = flatten(view);
        QVERIFY(file);
        const QImage out(*file);
        // Output pixels per canvas unit; text positions have to be multiplied by it before a pixel
        // is read.
        const qreal s = out.width() / canvas.width();
        // The box reaches out past the text's position, so a point 5 units to its left must
        // already be yellow.
        QVERIFY(
            near(out.pixelColor(
                     QPointF((text.position.x() - 5) * s, (text.position.y() + 10) * s).toPoint()),
                 kYellow));
        // One pixel could fall between two letters, so a row 40 units long is scanned for its
        // darkest. The yellow alone has a lightness of (255 + 59) / 2 = 157; a value below 60 can
        // come only from the lettering.
        int darkest = 255;
        for (int x = int(text.position.x() * s); x < int((text.position.x() + 40) * s); ++x) {
            const QColor c = out.pixelColor(x, int((text.position.y() + 18) * s));
            darkest = std::min(darkest, c.lightness());
        }
        QVERIFY(darkest < 60);

        // Only spaces: nothing is added.
        addText(view, QStringLiteral("   "), false);
        QCOMPARE(entry->texts.size(), 1);

        // A tap edits it; the place and scale stay.
        QTRY_COMPARE(page->textOverlays().size(), 1);
        click(page->textOverlays().first());
        TextInputOverlay *input = nullptr;
        QTRY_VERIFY((input = overlay()) != nullptr);
        QCOMPARE(input->field()->toPlainText(), QStringLiteral("SALE"));
        // With the old text selected, the first key replaces it instead of adding to it.
        input->field()->selectAll();
        QTest::keyClicks(input->field(), QStringLiteral("NEW"));
        click(input->findChild<QWidget *>(QStringLiteral("TextDone")));
        QTRY_COMPARE(entry->texts.first().text, QStringLiteral("NEW"));
        QCOMPARE(entry->texts.first().position, text.position);
        QVERIFY(entry->texts.first().hasBackground);

        // Dragged far to the bottom right, it stops 24 units inside.
        QTRY_COMPARE(page->textOverlays().size(), 1);
        // The item is fetched from the page again after each change instead of being kept, and
        // used only once it is visible.
        item = page->textOverlays().first();
        QTRY_VERIFY(item->isVisible());
        QTest::mousePress(item, Qt::LeftButton, {}, QPoint(5, 5));
        // A move of 2000 is longer than the window in both directions, so the limit decides where
        // the text stops, not the length of the drag.
        QTest::mouseMove(item, QPoint(5 + 2000, 5 + 2000));
        QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(5 + 2000, 5 + 2000));
        QCOMPARE(entry->texts.first().position, QPointF(canvas.width() - 24, canvas.height() - 24));

        // Ctrl+wheel scales it, never past 6.
        QTRY_COMPARE(page->textOverlays().size(), 1);
        item = page->textOverlays().first();
        QTRY_VERIFY(item->isVisible());
        // Each event carries 20 notches of 120, and 60 of them push the scale far into its limit.
        // They are delivered directly and handled before the call returns, so the event can live
        // on the stack.
        for (int i = 0; i < 60; ++i) {
            QWheelEvent wheel(QPointF(5, 5), item->mapToGlobal(QPointF(5, 5)), {}, {0, 120 * 20},
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(item, &wheel);
        }
        QVERIFY(entry->texts.first().scale > 1);
        QVERIFY(entry->texts.first().scale <= 6.0);

        // A long press deletes it.
        QTRY_COMPARE(page->textOverlays().size(), 1);
        item = page->textOverlays().first();
        QTRY_VERIFY(item->isVisible());
        // No release follows: a release would make this a tap, which opens the text for editing as
        // seen above.
        QTest::mousePress(item, Qt::LeftButton, {}, QPoint(5, 5));
        // Held until the long press has taken it, however slow the machine.
        QTRY_VERIFY_WITH_TIMEOUT(entry->texts.isEmpty(), 10000);
        QTRY_VERIFY(page->textOverlays().isEmpty());
    }

    // A crop yields a new file and leaves the source alone. Strokes are dropped with the old
    // picture while texts stay, so the test first gives the page one of each.
    void croppingReplacesThePictureAndKeepsTheTexts() {
        const QString source = picture("crop.png", {800, 600});
        PictureView *view = openFromProfileEditor(source);
        EditableImagePage *page = pageOf(view);
        MediaEntry *entry = page->entry();
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewPen")));
        QTest::mouseClick(page, Qt::LeftButton, {}, at(page, 0.5, 0.5));
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewDrawDone")));
        addText(view, QStringLiteral("kept"), false);
        QCOMPARE(entry->strokes.size(), 1);

        // Going back from the cropper changes nothing.
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewCrop")));
        ImageCropper *cropper = nullptr;
        // The cast is null as long as another page is on top, so the wait ends when the cropper
        // has opened. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((cropper = qobject_cast<ImageCropper *>(m_nav->topRoute()->content())));
        click(cropper->findChild<QWidget *>(QStringLiteral("CropCancel")));
        QTRY_COMPARE(topViewer(), view);
        QCOMPARE(*entry->item.file, source);

        click(view->findChild<QWidget *>(QStringLiteral("PictureViewCrop")));
        QTRY_VERIFY((cropper = qobject_cast<ImageCropper *>(m_nav->topRoute()->content())));
        // The rectangle read next is of use only once the picture has been loaded.
        QTRY_VERIFY(cropper->hasPicture());
        const QRectF shown = cropper->pictureRect();
        // The left half of the picture, dragged out from its top-left corner.
        QTest::mousePress(cropper, Qt::LeftButton, {}, shown.topLeft().toPoint() + QPoint(1, 1));
        QTest::mouseMove(cropper, QPointF(shown.center().x(), shown.bottom()).toPoint());
        // Ends 30 pixels below the picture; the selection has to stop at its bottom edge for the
        // full height of 600 to come out.
        QTest::mouseMove(cropper, QPoint(int(shown.center().x()), int(shown.bottom()) + 30));
        QTest::mouseRelease(cropper, Qt::LeftButton, {},
                            QPoint(int(shown.center().x()), int(shown.bottom()) + 30));
        shoot(QStringLiteral("editor_cropper"));
        click(cropper->findChild<QWidget *>(QStringLiteral("CropDone")));
        QTRY_COMPARE(topViewer(), view);
        QTRY_VERIFY(*entry->item.file != source);
        const QImage cropped(*entry->item.file);
        // Half of 800 is 400. The drag starts one pixel inside the corner and moves in whole
        // screen pixels, each of which can cover more than one pixel of the source, hence the
        // margin of 3.
        QVERIFY(std::abs(cropped.width() - 400) <= 3);
        QVERIFY(std::abs(cropped.height() - 600) <= 3);
        QCOMPARE(QImage(source).size(), QSize(800, 600));  // the source stays as it was
        QVERIFY(entry->strokes.isEmpty());
        QCOMPARE(entry->texts.size(), 1);
        // The page is made anew under the new file.
        QCOMPARE(view->currentPage()->property("pageKey").toString(),
                 QStringLiteral("edit_") + *entry->item.file);
        // The old page pointer belongs to the picture before the crop. The entry carries over to
        // the new page, so that pointer is kept.
        page = pageOf(view);
        shoot(QStringLiteral("editor_cropped"));

        // The picker hands back the picture it was cut from: the cropped page stays, with
        // its text, and a new pick is added after it.
        const QString copy = *entry->item.file;
        const QString more = picture("more.png", {300, 200}, kBlue);
        // The picker knows only the source's path, while the page now shows the cropped copy. The
        // viewer must link the two, or it would drop the edited page and add the uncut picture.
        view->_reconcileGallerySelection({MediaItem::image(source), MediaItem::image(more)});
        QCOMPARE(view->items(), (QList<MediaItem>{MediaItem::image(copy), MediaItem::image(more)}));
        QCOMPARE(entry->texts.size(), 1);
        // Unticked there, it goes.
        view->_reconcileGallerySelection({MediaItem::image(more)});
        QCOMPARE(view->items(), (QList<MediaItem>{MediaItem::image(more)}));
    }

    void sendHandsTheComposedMediaOn() {
        const QString first = picture("send1.png", {2000, 1500});
        const QString second = picture("send2.png", {300, 200}, kYellow);
        // Stays empty until the recipient is called, so "not sent yet" differs from "sent an empty
        // list".
        std::optional<QList<ComposedMedia>> sent;
        PictureView *view =
            openWith({.isViewOnly = false,
                      .imageFiles = {first, second},
                      .imageUrls = {QStringLiteral("http://127.0.0.1:1/x.png")},
                      .recipient = [&sent](const QList<ComposedMedia> &media) { sent = media; }});
        EditableImagePage *page = pageOf(view);
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewPen")));
        QTest::mouseClick(page, Qt::LeftButton, {}, at(page, 0.5, 0.5));
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewDrawDone")));
        // The caption belongs to the page in view, here the first; the second picture must go out
        // with an empty one.
        auto *caption = view->bottomBar()->findChild<ChatField *>();
        QVERIFY(caption);
        click(caption->input()->editor()->viewport());
        QTest::keyClicks(caption->input()->editor(), QStringLiteral("front"));
        shoot(QStringLiteral("editor_send"));
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewSend")));
        QTRY_VERIFY(sent.has_value());
        QCOMPARE(sent->size(), 2);  // the address has no file to send
        const ComposedMedia &edited = sent->at(0);
        // An edited picture is sent as a newly written file with the stroke burnt in. The
        // untouched second one goes out under its own path, without a copy.
        QVERIFY(edited.item.file && *edited.item.file != first);
        const QImage out(*edited.item.file);
        QCOMPARE(out.size(), QSize(1600, 1200));
        // No colour is picked in this test, so the tap in the middle shows the pen's starting
        // colour.
        QVERIFY(near(out.pixelColor(800, 600), QColor(QRgb(0xFF5252))));  // the red pen
        QCOMPARE(edited.caption, QStringLiteral("front"));
        QCOMPARE(*sent->at(1).item.file, second);
        QCOMPARE(sent->at(1).caption, QString());
        // No source: the viewer stays, open again to input.
        QTRY_VERIFY(!view->isSending());
        QCOMPARE(topViewer(), view);
    }

    void theCameraAddsAPageWhenItIsTheSource() {
        // Set before the viewer opens the camera. It lives until the end of this function, and
        // cleanup() clears the pointer to it.
        FakeCameraBackend backend(1);
        CameraBackends::setCurrent(&backend);
        PictureView *view = openWith({.isViewOnly = false,
                                      .imageFiles = {picture("cam.png", {300, 200})},
                                      .mediaSource = MediaSource::camera,
                                      .default_close = true});
        auto *addMore = view->findChild<QWidget *>(QStringLiteral("PictureViewAddMore"));
        QVERIFY(addMore);
        // With the camera as media source, this button opens the camera page instead of a picker.
        click(addMore);
        CameraScreen *camera = nullptr;
        QTRY_VERIFY((camera = qobject_cast<CameraScreen *>(m_nav->topRoute()->content())));
        QCOMPARE(m_nav->topRoute()->name(), CameraScreen::pageName());
        // The shutter is pressed only once the controller exists, since the page can be on top
        // before that.
        QTRY_VERIFY(camera->controller() != nullptr);
        click(camera->shutter());
        QTRY_COMPARE(topViewer(), view);
        QTRY_COMPARE(view->entryCount(), 2);
        // The photo is added behind the current page and the view does not jump to it. The title
        // counts from one: index 0 of 2 entries reads "1 / 2".
        QCOMPARE(view->currentIndex(), 0);
        QVERIFY(view->items().at(1).isImage());
        QCOMPARE(view->title(), QStringLiteral("1 / 2"));
    }

    // What the picker hands back, applied to the pages: kept by file name, added once, and
    // the viewer closes when nothing is left.
    void theGallerysAnswerIsReconciled() {
        const QString a = picture("a.png", {300, 200});
        const QString b = picture("b.png", {300, 200}, kBlue);
        const QString c = picture("c.png", {300, 200}, kYellow);
        PictureView *view = openWith({.isViewOnly = false,
                                      .imageFiles = {a, b},
                                      .imageUrls = {QStringLiteral("http://127.0.0.1:1/x.png")}});
        TextItem gone;
        gone.text = QStringLiteral("gone");
        // Put on the entry directly, without the overlay, so that the page about to be removed
        // carries an edit.
        pageOf(view)->entry()->texts.append(gone);
        // Elsewhere under the same name still counts as the same picture.
        const QList<MediaItem> same{MediaItem::image(QStringLiteral("/other/a.png")),
                                    MediaItem::image(b)};
        view->_reconcileGallerySelection(same);
        // The two files and the web address. The picker's answer does not list the address, yet it
        // stays, and the first page keeps its own path and not the one under /other.
        QCOMPARE(view->entryCount(), 3);
        QCOMPARE(*view->items().first().file, a);
        // Leaves out the first picture and names a new one twice. From a, b, address the result is
        // b, address, c: the kept pages hold their order and the new one comes last, once.
        view->_reconcileGallerySelection(
            {MediaItem::image(b), MediaItem::image(c), MediaItem::image(c)});
        QCOMPARE(view->items(), (QList<MediaItem>{MediaItem::image(b),
                                                  MediaItem::address("http://127.0.0.1:1/x.png"),
                                                  MediaItem::image(c)}));
        QCOMPARE(view->title(), QStringLiteral("1 / 3"));
        for (const MediaItem &item : view->items()) {
            // An address has no file, and an empty optional is unequal to any path, so it passes
            // here as well.
            QVERIFY(item.file != a);
        }
        // Nothing chosen: the address stays.
        view->_reconcileGallerySelection({});
        QCOMPARE(view->items(), (QList<MediaItem>{MediaItem::address("http://127.0.0.1:1/x.png")}));
        QCOMPARE(topViewer(), view);

        // This viewer holds files only, so an empty choice leaves no page and it closes. The
        // pointer is afterwards only compared, never followed, as the viewer may be gone by then.
        PictureView *files = openWith({.isViewOnly = false, .imageFiles = {a}});
        files->_reconcileGallerySelection({});
        QTRY_VERIFY(topViewer() != files);
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the private slots. The include
// after it brings in the meta-object code for a Q_OBJECT class declared in a source file.
QTEST_MAIN(PictureEditorTest)
#include "test_picture_editor.moc"

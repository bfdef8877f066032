/*
 * Runs the picture viewer inside a real navigator window and checks it through its widgets, its
 * entries and the notices it raises. Each test gets a fresh navigator with a root page, and open()
 * pushes a viewer on top of it. Pictures are drawn into one temporary folder, while tests with
 * addresses need the test server, whose request counts are read back over HTTP. Viewer work that
 * ends later, such as paging, decoding and saving, is polled with QTRY macros, so a check without
 * polling also states that the effect is immediate. Environment variables must name the assets,
 * the binaries and the fixtures.
 */
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "components/MonoRopeText.h"
#include "core/base/AppPaths.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/gateway/Urls.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/PictureAlbum.h"
#include "home/scanner/MediaDevices.h"
#include "media/viewer/EditableImagePage.h"
#include "media/viewer/ImagePage.h"
#include "media/viewer/MediaEntry.h"
#include "media/viewer/MediaPager.h"
#include "media/viewer/PictureView.h"
#include "media/viewer/PictureViewRules.h"
#include "media/viewer/ThumbnailStrip.h"
#include "shared/WidgetWaits.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/ShareSheetDialog.h"

namespace {

// Asks the test server what it recorded for a path and blocks in a local event loop until the
// reply ends or five seconds pass. A timeout or an unreadable answer gives an empty object, so a
// caller reading "hits" then gets 0.
QJsonObject imageHits(const QString &path) {
    QNetworkAccessManager network;
    QUrl url(Urls::apiBase() + "test/image-hits");
    url.setQuery(QUrlQuery{{"path", path}});
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still pending when the function returns
    // dies with the loop and never calls quit on a dead object.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    delete reply;
    return answer;
}

// Writes a plain one-colour PNG and returns its path. PNG keeps pixels exactly, so tests may
// compare colours read back from the file for equality. A name used twice in the shared folder
// replaces the earlier picture.
QString testPicture(const QTemporaryDir &dir, const QString &name, QColor color,
                    QSize size = {64, 48}) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(color);
    const QString path = dir.filePath(name);
    picture.save(path, "PNG");
    return path;
}

// QVERIFY returns from this helper alone: with a null widget the test is marked as failed, but the
// calling test function still runs on to its next line.
void click(QWidget *widget) {
    QVERIFY(widget != nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Gives an empty string while there is no title widget, so a polling comparison can keep asking
// instead of crashing.
QString titleOf(PictureView *view) {
    auto *title = view->findChild<MonoRopeText *>(QStringLiteral("PictureViewTitle"));
    return title != nullptr ? title->text() : QString();
}

// Share sheets are windows of their own, so they are searched among the application's top-level
// widgets and not below the viewer. The visibility test leaves out a sheet that is closed but not
// yet destroyed.
QList<ShareSheetDialog *> fileSheets() {
    QList<ShareSheetDialog *> sheets;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *sheet = qobject_cast<ShareSheetDialog *>(top);
        if (sheet != nullptr && sheet->isVisible() &&
            sheet->objectName() == QLatin1String("fileShareSheet")) {
            sheets << sheet;
        }
    }
    return sheets;
}

}  // namespace

using Items = QList<MediaItem>;

// The picture viewer on its own: which items it shows, its title, deletions, paging by
// drag, and sharing and saving against the test server's pictures.
class PictureViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Rebuilt by init() and destroyed by cleanup(), so a view returned by open() must not be used
    // beyond its own test.
    std::unique_ptr<Navigator> m_nav;
    // Texts of the notices shown during the current test, appended by the presenter that
    // initTestCase() installs once and emptied by init().
    QStringList m_notices;

    // The viewer as a window page on the root navigator, as AppRoutes pushes it.
    PictureView *open(PictureViewArgs args) {
        // The builder writes the new view into this local through a reference, so pushPage has to
        // run the builder before it returns. Otherwise open() would return null and the reference
        // would dangle.
        PictureView *view = nullptr;
        m_nav->pushPage(QStringLiteral("viewer"), [&view, args](QWidget *) {
            view = new PictureView(args);
            return view;
        });
        if (view != nullptr) {
            (void)widgetwaits::laidOut(view);
        }
        return view;
    }

private Q_SLOTS:
    // Runs once before the other tests. The temporary folder is checked first because the
    // preferences file and the pictures are placed in it.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        setNoticePresenter([this](const Notice &notice) { m_notices << notice.text; });
        MediaDevices::setModuleFolder(qEnvironmentVariable("TANDIRO_BIN"));
    }
    void init() {
        m_notices.clear();
        m_nav = std::make_unique<Navigator>();
        // The shared navigatorKey is pointed at the new navigator for each test, since the one it
        // was set on before is destroyed by cleanup().
        m_nav->setKey(navigatorKey);
        m_nav->resize(900, 700);
        // The root page keeps the navigator from running empty: with the viewer pushed the count
        // is 2, and it falls to 1 when the viewer closes.
        m_nav->pushPage(QStringLiteral("/"), [](QWidget *) { return new QWidget(); });
        m_nav->show();
        // Mouse events and grabs in the tests need a window that is really on screen, so no test
        // starts before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }
    // Qt calls this after a failed test too. Sheets are closed before the navigator goes, because
    // one left open would be counted by fileSheets() in the next test.
    void cleanup() {
        for (ShareSheetDialog *sheet : fileSheets()) {
            sheet->close();
        }
        m_nav.reset();
        widgetwaits::runQueued();
    }

    // Columns are the three sources a viewer can be given and the list expected from them.
    // Ready-made items replace the other two sources entirely; without them, files come before
    // addresses and empty strings drop out.
    void resolvesItems_data() {
        QTest::addColumn<Items>("mediaItems");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<Items>("expected");
        const MediaItem video = MediaItem::video("/m/clip.mp4");
        QTest::newRow("ready-made items win") << Items{video} << QStringList{"/m/a.png"}
                                              << QStringList{"http://h/b.png"} << Items{video};
        QTest::newRow("empty items: files, then addresses")
            << Items{} << QStringList{"/m/a.png", "/m/b.png"} << QStringList{"http://h/c.png"}
            << Items{MediaItem::image("/m/a.png"), MediaItem::image("/m/b.png"),
                     MediaItem::address("http://h/c.png")};
        QTest::newRow("absent files and empty addresses skipped")
            << Items{} << QStringList{"", "/m/a.png"} << QStringList{"", "http://h/c.png"}
            << Items{MediaItem::image("/m/a.png"), MediaItem::address("http://h/c.png")};
        QTest::newRow("nothing present")
            << Items{} << QStringList{""} << QStringList{""} << Items{};
    }
    void resolvesItems() {
        QFETCH(Items, mediaItems);
        QFETCH(QStringList, files);
        QFETCH(QStringList, urls);
        QFETCH(Items, expected);
        QCOMPARE(PictureView::_resolveItems(
                     {.imageFiles = files, .imageUrls = urls, .mediaItems = mediaItems}),
                 expected);
        // The start index must be a valid position and never above 999. For counts of 0, 1, 5 and
        // 2000 the upper bound works out as 0, 0, 4 and 999, so an empty list still starts at 0.
        for (int count : {0, 1, 5, 2000}) {
            const int start = PictureViewRules::startIndex(count);
            QVERIFY(start >= 0 && start <= std::max(0, std::min(count - 1, 999)));
        }
    }

    // Empty strings are skipped when items are resolved, so this viewer has no entries. It must
    // then show its message and offer no download button, as there is nothing to save.
    void withoutItemsSaysSo() {
        PictureView *view = open({.isViewOnly = true, .imageFiles = {""}, .imageUrls = {""}});
        QCOMPARE(view->entryCount(), 0);
        auto *empty = view->findChild<MonoRopeText *>(QStringLiteral("PictureViewEmpty"));
        QVERIFY(empty != nullptr && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No media available"));
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("PictureViewDownload")) == nullptr);
    }

    // The extension for a downloaded file is taken from the last part of the address path, without
    // the query. Where it is missing, too long, oddly spelled or names a program, the fallback is
    // ".mp4" for a video and ".jpg" otherwise.
    void tempExtension_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("extension");
        QTest::newRow("png with a query") << "http://h/a.png?x=1" << false << ".png";
        QTest::newRow("no extension") << "http://h/picture" << false << ".jpg";
        QTest::newRow("no extension, video") << "http://h/clip" << true << ".mp4";
        QTest::newRow("six letters") << "http://h/a.abcdef" << false << ".jpg";
        QTest::newRow("not letters or digits") << "http://h/a.p-g" << false << ".jpg";
        QTest::newRow("dot in a folder only") << "http://h/v1.2/picture" << false << ".jpg";
        QTest::newRow("query looks like a name") << "http://h/pic?name=x.exe" << false << ".jpg";
        QTest::newRow("capitals kept") << "http://h/CLIP.MOV" << true << ".MOV";
        QTest::newRow("pdf") << "http://h/bill.pdf" << false << ".pdf";
        // A name the shell would run is no name of a picture.
        QTest::newRow("exe") << "http://h/setup.exe" << false << ".jpg";
        QTest::newRow("bat, video") << "http://h/run.bat" << true << ".mp4";
        QTest::newRow("hta") << "http://h/page.HTA" << false << ".jpg";
        // The last suffix decides: "a.png.scr" counts as "scr", so the harmless looking "png" in
        // the middle does not let it through.
        QTest::newRow("picture name, program kind") << "http://h/a.png.scr" << false << ".jpg";
    }

    // Share offers Open only for the kinds the viewer shows; any other file is saved.
    void shareOpensOnlyMedia() {
        const QString picture = testPicture(m_dir, "shown.png", Qt::blue);
        QFile program(m_dir.filePath("notes.hta"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("<script></script>");
        program.close();
        // The same steps run for a picture and for a script file. Both sheets must offer saving a
        // copy, and the Open button must exist for the picture alone.
        for (const QString &file : {picture, program.fileName()}) {
            PictureView *view = open({.isViewOnly = true, .imageFiles = {file}});
            click(view->findChild<QWidget *>(QStringLiteral("PictureViewShare")));
            QTRY_COMPARE(fileSheets().size(), 1);
            ShareSheetDialog *sheet = fileSheets().first();
            QCOMPARE(sheet->file(), file);
            QCOMPARE(sheet->findChild<QWidget *>(QStringLiteral("shareOpen")) != nullptr,
                     file == picture);
            QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("shareSaveCopy")) != nullptr);
            sheet->close();
            // Waiting for the sheet to vanish before the next round matters, since first() could
            // otherwise return the sheet of the previous file.
            QTRY_COMPARE(fileSheets().size(), 0);
            m_nav->pop();
            widgetwaits::runQueued();
        }
    }
    // Qt pairs this slot with tempExtension_data() by name and runs it once per row, so renaming
    // one means renaming the other.
    void tempExtension() {
        QFETCH(QString, address);
        QFETCH(bool, video);
        QFETCH(QString, extension);
        QCOMPARE(PictureViewRules::tempExtension(address, video), extension);
    }

    // Titles count from one while the index counts from zero, so index 2 of five entries reads "3
    // / 5". A single entry has no position to show, and its title depends on the mode instead.
    void title_data() {
        QTest::addColumn<bool>("viewOnly");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("title");
        QTest::newRow("one, view only") << true << 1 << 0 << "Image";
        QTest::newRow("one, compose") << false << 1 << 0 << "Send";
        QTest::newRow("five, the third") << true << 5 << 2 << "3 / 5";
    }
    void title() {
        QFETCH(bool, viewOnly);
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(QString, title);
        QStringList files;
        for (int i = 0; i < count; ++i) {
            files << testPicture(m_dir, QStringLiteral("t%1.png").arg(i), Qt::darkCyan);
        }
        PictureView *view = open({.isViewOnly = viewOnly, .imageFiles = files});
        view->_goToPage(current);
        QTRY_COMPARE(titleOf(view), title);
        // A pager exists from two entries upwards; a lone entry is shown without one, so code
        // looking for a pager must expect null.
        QCOMPARE(view->pager() != nullptr, count >= 2);
        // Compose mode has a caption per page; view only has none.
        QCOMPARE(view->findChild<QWidget *>(QStringLiteral("ChatField")) != nullptr, !viewOnly);
    }

    // Which item is current once one goes: before, at and after the current one.
    void deleting_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("newCurrent");
        QTest::addColumn<QString>("shown");
        // Removing an entry before the current one shifts it down: with b.png current at 1,
        // deleting 0 leaves b.png current at 0.
        QTest::newRow("before") << 1 << 0 << 0 << "b.png";
        QTest::newRow("at the middle") << 1 << 1 << 1 << "c.png";
        // With c.png current at 2, deleting it leaves two entries, so the index falls back to 1
        // and shows b.png.
        QTest::newRow("at the last") << 2 << 2 << 1 << "b.png";
        QTest::newRow("after") << 0 << 2 << 0 << "a.png";
        QTest::newRow("outside") << 1 << 3 << 1 << "b.png";
    }
    void deleting() {
        QFETCH(int, current);
        QFETCH(int, deleted);
        QFETCH(int, newCurrent);
        QFETCH(QString, shown);
        const QStringList files{testPicture(m_dir, "a.png", Qt::red),
                                testPicture(m_dir, "b.png", Qt::green),
                                testPicture(m_dir, "c.png", Qt::blue)};
        PictureView *view = open({.imageFiles = files});
        view->_goToPage(current);
        auto *pager = view->findChild<MediaPager *>();
        QVERIFY(pager != nullptr);
        // The index and the movement are both awaited, so the deletion starts from a page at rest
        // and the index checked next is due to the deletion alone.
        QTRY_VERIFY_WITH_TIMEOUT(view->currentIndex() == current && !pager->isMoving(), 5000);
        view->_deleteEntry(deleted);
        QCOMPARE(view->currentIndex(), newCurrent);
        // Three entries have the indexes 0 to 2. The row that deletes 3 is outside, so nothing may
        // be removed and the count stays 3.
        QCOMPARE(view->entryCount(), deleted < 3 ? 2 : 3);
        QCOMPARE(QFileInfo(*view->_currentEntry()->item.file).fileName(), shown);
        QTRY_VERIFY(qobject_cast<EditableImagePage *>(view->currentPage()) != nullptr);
    }

    // Removing the last entry pops the viewer's page. From then on the view may be destroyed, so
    // the test asks the navigator and no longer touches the view.
    void deletingTheOnlyEntryCloses() {
        PictureView *view = open({.imageFiles = {testPicture(m_dir, "only.png", Qt::red)}});
        QCOMPARE(m_nav->count(), 2);
        view->_deleteEntry(0);
        QTRY_COMPARE(m_nav->count(), 1);
    }

    // Under a local video, one thumbnail per entry: a video's its first frame through the
    // media module's player, a picture's its file. A tap on another goes there (the strip
    // goes with the video), a tap on the current one deletes it.
    void theThumbnailStripUnderAVideo() {
        const QString video = m_dir.filePath(QStringLiteral("clip.mp4"));
        // QFile::copy refuses to overwrite an existing file, so an earlier copy has to go first.
        QFile::remove(video);
        QVERIFY(QFile::copy(
            qEnvironmentVariable("TANDIRO_FIXTURES") + QStringLiteral("/media/blue_160x120.mp4"),
            video));
        const QString red = testPicture(m_dir, "strip_red.png", Qt::red);
        PictureView *view = open({.mediaItems = {MediaItem::video(video), MediaItem::image(red),
                                                 MediaItem::video(video)}});
        auto *strip = view->bottomBar()->findChild<ThumbnailStrip *>();
        QVERIFY(strip != nullptr);
        // Three entries give thumbnails 0 to 2, and asking for one past the end returns null.
        QVERIFY(strip->thumbnail(2) != nullptr && strip->thumbnail(3) == nullptr);
        const auto colourAt = [](QWidget *thumb) {
            return thumb->grab().toImage().pixelColor(8, ThumbnailStrip::edge / 2);
        };
        // Video compression shifts colours a little, so the frame is tested against ranges. The
        // red thumbnail comes from a PNG and is compared exactly.
        const auto blue = [](const QColor &c) {
            return c.blue() > 180 && c.red() < 70 && c.green() < 70;
        };
        // The frame has to come out of a player, which can take long on a busy machine, hence a
        // far longer limit than the default wait.
        QTRY_VERIFY_WITH_TIMEOUT(blue(colourAt(strip->thumbnail(2))), 20000);
        QTRY_COMPARE(colourAt(strip->thumbnail(1)), QColor(Qt::red));
        // The frame is kept with its entry, at the size that covers a sharp thumbnail.
        QTRY_VERIFY(view->_currentEntry()->thumbnail.has_value());
        const QImage frame = *view->_currentEntry()->thumbnail;
        QCOMPARE(frame.height(), 2 * ThumbnailStrip::edge);
        QVERIFY(blue(frame.pixelColor(frame.rect().center())));
        // The folder name is a string literal macro joined to the file name at compile time. The
        // screenshot is for people to look at, and its saving is not checked.
        QDir().mkpath(QStringLiteral(TANDIRO_MEDIA_SHOTS));
        m_nav->grab().save(QStringLiteral(TANDIRO_MEDIA_SHOTS "/viewer-strip.png"));

        click(strip->thumbnail(1));
        QCOMPARE(view->currentIndex(), 1);
        QVERIFY(view->bottomBar()->findChild<ThumbnailStrip *>() == nullptr);
        view->_goToPage(2);
        // The strip has to be looked up again, because the earlier one went away when the picture
        // became current and the old pointer no longer counts.
        strip = view->bottomBar()->findChild<ThumbnailStrip *>();
        QVERIFY(strip != nullptr);
        // Entry 2 is current, so this tap deletes it. As it was the last of three, two remain and
        // the index falls back to 1.
        click(strip->thumbnail(2));
        QCOMPARE(view->entryCount(), 2);
        QCOMPARE(view->currentIndex(), 1);
    }

    // A local picture fills the page whole, a small one enlarged; decoded once.
    void aLocalPictureIsFitted() {
        PictureView *view =
            open({.isViewOnly = true,
                  .imageFiles = {testPicture(m_dir, "small.png", Qt::magenta, {40, 20})}});
        auto *page = qobject_cast<EditableImagePage *>(view->currentPage());
        QVERIFY(page != nullptr);
        QTRY_VERIFY(page->hasPicture());
        const QSizeF area = page->size();
        // The smaller ratio makes the whole picture fit. On a page of 800 by 600, the 40 by 20
        // picture allows 20 across and 30 down, so s is 20 and the canvas 800 by 400.
        const qreal s = std::min(area.width() / 40, area.height() / 20);
        QCOMPARE(*view->_currentEntry()->canvasSize, QSizeF(40 * s, 20 * s));
        QVERIFY(view->_currentEntry()->decodedImage.has_value());
        QDir().mkpath(QStringLiteral(TANDIRO_MEDIA_SHOTS));
        m_nav->grab().save(QStringLiteral(TANDIRO_MEDIA_SHOTS "/viewer-local.png"));
    }

    // A drag to the left past a quarter of the page moves to the next one.
    void dragsToTheNextPage() {
        const QStringList files{testPicture(m_dir, "d1.png", Qt::red),
                                testPicture(m_dir, "d2.png", Qt::green),
                                testPicture(m_dir, "d3.png", Qt::blue)};
        PictureView *view = open({.isViewOnly = true, .imageFiles = files});
        QWidget *page = view->currentPage();
        QVERIFY(page != nullptr);
        // Starting at three quarters of the width leaves room for a drag of half a page without
        // leaving the page.
        const QPoint start(page->width() * 3 / 4, page->height() / 2);
        QTest::mousePress(page, Qt::LeftButton, {}, start);
        // Ten steps of a twentieth of the width add up to half a page. On a page 800 wide the
        // pointer goes from 600 to 200 in steps of 40, and the release comes at the point of the
        // last move.
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(page, start - QPoint(step * page->width() / 20, 0));
        }
        QTest::mouseRelease(page, Qt::LeftButton, {}, start - QPoint(page->width() / 2, 0));
        QTRY_COMPARE(view->currentIndex(), 1);
        QTRY_COMPARE(titleOf(view), QStringLiteral("2 / 3"));
        // A short drag bounces back.
        page = view->currentPage();
        // This drag ends after 60 pixels, well short of a quarter of the page; in a window 900
        // wide, a quarter would be 225.
        QTest::mousePress(page, Qt::LeftButton, {}, start);
        QTest::mouseMove(page, start - QPoint(30, 0));
        QTest::mouseMove(page, start - QPoint(60, 0));
        QTest::mouseRelease(page, Qt::LeftButton, {}, start - QPoint(60, 0));
        auto *pager = view->findChild<MediaPager *>();
        QVERIFY(pager != nullptr);
        // The index is read after the pager has come to rest, so a late change of page during the
        // bounce would still be caught.
        QTRY_VERIFY_WITH_TIMEOUT(!pager->isMoving(), 5000);
        QCOMPARE(view->currentIndex(), 1);
    }

    // A picture at an address shows zoomable; the limits are half the fitting scale and
    // four times the covering one.
    void anAddressZoomsWithinItsLimits() {
        PictureView *view =
            open({.isViewOnly = true, .imageUrls = {Urls::baseurl() + "images/test/picture"}});
        auto *page = qobject_cast<ImagePage *>(view->currentPage());
        QVERIFY(page != nullptr);
        QTRY_COMPARE(page->state(), ImagePage::State::Loaded);
        QCOMPARE(page->transitionTag(), QStringLiteral("pv_url_0"));
        // A loaded picture starts at the scale that fits it whole, which is the base for the
        // limits checked below.
        QVERIFY(qAbs(page->zoom() - page->fitScale()) < 1e-6);
        // The first halving already reaches the lower limit and the other 39 must change nothing.
        // Without a limit, the zoom would end at the fitting scale divided by two to the fortieth.
        for (int i = 0; i < 40; ++i) {
            page->zoomBy(0.5);
        }
        QVERIFY(qAbs(page->zoom() - page->fitScale() / 2) < 1e-6);
        for (int i = 0; i < 40; ++i) {
            page->zoomBy(2);
        }
        QVERIFY(qAbs(page->zoom() - page->coverScale() * 4) < 1e-6);
    }

    // An item named in capitals as a video goes to the videos, under the file's own name.
    void aMovFileGoesToTheVideos() {
        // Emptying the folder first makes sure that the file found later comes from this save, and
        // that no older CLIP.MOV is there to clash with its name.
        QDir(PictureAlbum::videoFolder("Tandiro")).removeRecursively();
        const QString clip = m_dir.filePath("CLIP.MOV");
        QFile file(clip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is no film at all, so the choice of folder can rest on the file name alone.
        file.write("not really a film");
        file.close();
        PictureView *view = open({.isViewOnly = true, .imageFiles = {clip}});
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewDownload")));
        QTRY_VERIFY(m_notices.contains(QStringLiteral("✅ Saved to Gallery: CLIP.MOV")));
        QVERIFY(QFileInfo::exists(QDir(PictureAlbum::videoFolder("Tandiro")).filePath("CLIP.MOV")));
        QVERIFY(!QFileInfo::exists(QDir(PictureAlbum::folder("Tandiro")).filePath("CLIP.MOV")));
        QVERIFY(!view->isSaving());
    }

    // While a save runs nothing on the page reacts; the download carries no sign-in.
    void aSaveBlocksInput() {
        // A token is stored so that the missing authorization header checked below means
        // something: without one, there would be nothing to send anyway.
        PrefUtils::setToken(QStringLiteral("viewer-token"));
        QDir(PictureAlbum::folder("Tandiro")).removeRecursively();
        const QString slow = QStringLiteral("/images/test/slow.png");
        // The server may have counted requests from earlier runs, so the test compares with this
        // starting value and not with zero.
        const int before = imageHits(slow).value("hits").toInt();
        PictureView *view =
            open({.isViewOnly = true, .imageUrls = {Urls::baseurl() + slow.mid(1)}});
        QWidget *download = view->findChild<QWidget *>(QStringLiteral("PictureViewDownload"));
        QWidget *share = view->findChild<QWidget *>(QStringLiteral("PictureViewShare"));
        click(download);
        // Checked without waiting: the saving state must be set within the click itself, or a
        // quick second click could start another save.
        QVERIFY(view->isSaving());
        auto *cover = view->findChild<QWidget *>(QStringLiteral("PictureViewCover"));
        QVERIFY(cover != nullptr && cover->isVisible());
        // QTest hands a click straight to the named widget, whatever lies on top of it. The cover
        // alone would not stop these, so the buttons have to ignore them too.
        click(download);
        click(share);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
        QTest::qWait(100);  // no sheet is to open while saving: a bounded look
        QVERIFY(fileSheets().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!view->isSaving(), 5000);
        // The page's own picture, and the one download of the save.
        QCOMPARE(imageHits(slow).value("hits").toInt(), before + 2);
        // Every other part of the app may sign its requests, but a picture address can point
        // anywhere, so the token must stay out of this one.
        QCOMPARE(imageHits(slow).value("authorization").toString(), QString());
        const QStringList saved = QDir(PictureAlbum::folder("Tandiro")).entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        QVERIFY(saved[0].startsWith("share_") && saved[0].endsWith(".png"));
        QVERIFY(m_notices.contains(QStringLiteral("✅ Saved to Gallery: ") + saved[0]));
        // The cover is hidden after the save and not destroyed, which is why the pointer found
        // earlier can still be asked.
        QVERIFY(!cover->isVisible());
    }

    void aFailedDownloadSaysSo() {
        PictureView *view =
            open({.isViewOnly = true, .imageUrls = {Urls::baseurl() + "images/test/gone.png"}});
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewDownload")));
        QTRY_VERIFY(m_notices.contains(QStringLiteral("Could not download file")));
        // A failure has to end the saving state as well, otherwise the page would go on refusing
        // input.
        QVERIFY(!view->isSaving());
    }

    // An address is downloaded into a private folder and offered through the file dialog;
    // an address without an extension gets ".jpg".
    void sharingAnAddress() {
        PictureView *view =
            open({.isViewOnly = true, .imageUrls = {Urls::baseurl() + "images/test/picture"}});
        click(view->findChild<QWidget *>(QStringLiteral("PictureViewShare")));
        QTRY_COMPARE(fileSheets().size(), 1);
        const QString shared = fileSheets().first()->file();
        QVERIFY(QFileInfo(shared).fileName().startsWith("share_"));
        QVERIFY(shared.endsWith(".jpg"));
        // The sheet may open only once the download is complete, so the file must already decode
        // as a picture.
        QVERIFY(!QImage(shared).isNull());
        QVERIFY(QFileInfo(shared).absolutePath() != QDir::temp().absolutePath());
        // The folder that holds the file must give other users neither read nor write permission,
        // so the masked bits have to be empty.
        QCOMPARE(QFileInfo(QFileInfo(shared).absolutePath()).permissions() &
                     (QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(fileSheets().first()->findChild<QWidget *>(QStringLiteral("shareOpen")));
        QVERIFY(fileSheets().first()->findChild<QWidget *>(QStringLiteral("shareSaveCopy")));
        QVERIFY(fileSheets().first()->findChild<QWidget *>(QStringLiteral("shareCopy")));
    }

    // Save a copy writes the file whole where the user chose.
    void saveACopyWritesTheFile() {
        const QString source = testPicture(m_dir, "copy-me.png", Qt::yellow);
        const QString target = m_dir.filePath("elsewhere/copy.png");
        QVERIFY(!ShareSheetDialog::copyFile(source, target));  // no such folder
        QDir().mkpath(m_dir.filePath("elsewhere"));
        QVERIFY(ShareSheetDialog::copyFile(source, target));
        QCOMPARE(QImage(target).pixelColor(0, 0), QColor(Qt::yellow));
        // The target exists by now from the copy before, yet a missing source must still be
        // reported as a failure.
        QVERIFY(!ShareSheetDialog::copyFile(m_dir.filePath("missing.png"), target));
    }
};

// Creates the QApplication that widgets need and runs the test slots. The generated moc source is
// included after it because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(PictureViewTest)
#include "test_picture_view.moc"

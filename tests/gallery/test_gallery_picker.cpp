#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "media/gallery/library/AlbumAssetsNotifier.h"
#include "media/gallery/library/FolderPhotoLibrary.h"
#include "media/gallery/library/GalleryHolders.h"
#include "media/gallery/screens/AlbumCard.h"
#include "media/gallery/screens/AlbumView.h"
#include "media/gallery/screens/AlbumsTab.h"
#include "media/gallery/screens/AssetCell.h"
#include "media/gallery/screens/Gallery.h"
#include "media/gallery/screens/GalleryScreens.h"
#include "media/gallery/screens/GalleryThumb.h"
#include "media/viewer/EditableImagePage.h"
#include "media/viewer/MediaScreens.h"
#include "media/viewer/PictureView.h"
#include "shared/WidgetWaits.h"
#include "ui/AppRoutes.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoticeHost.h"

namespace {

// 120 pictures in Pictures/Camera and 80 in Pictures/Trip, one second apart, newest last.
void makePictures(const QString &pictures) {
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    int n = 0;
    for (const auto &[folder, count] :
         {std::pair{QStringLiteral("Camera"), 120}, std::pair{QStringLiteral("Trip"), 80}}) {
        QDir(pictures).mkpath(folder);
        for (int i = 0; i < count; ++i, ++n) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((n * 7) % 360, 180, 220));
            const QString path = QStringLiteral("%1/%2/IMG_%3.jpg")
                                     .arg(pictures, folder)
                                     .arg(n, 4, 10, QLatin1Char('0'));
            QVERIFY(image.save(path, "JPEG", 80));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(start.addSecs(n), QFileDevice::FileModificationTime));
        }
    }
}

QString shotsDir() {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("gallery-shots"));
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

class GalleryPickerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    Navigator *m_nav = nullptr;
    QPushButton *m_addMore = nullptr;
    QPushButton *m_gallery = nullptr;
    QPushButton *m_viewer = nullptr;
    std::optional<QList<MediaItem>> m_returned;
    int m_answers = 0;

    Gallery *topGallery() { return qobject_cast<Gallery *>(m_nav->topRoute()->content()); }

    void shoot(const QString &name) {
        // The covers fade in.
        QVERIFY(widgetwaits::settled(m_window.get()));
        QVERIFY(
            m_window->grab().save(shotsDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // The picker opened through the viewer's road, its first page and thumbnails in.
    Gallery *openAddMore(const QStringList &preselected = {}) {
        m_addMore->setProperty("preselected", preselected);
        QTest::mouseClick(m_addMore, Qt::LeftButton);
        Gallery *gallery = nullptr;
        [&] { QTRY_VERIFY((gallery = topGallery()) != nullptr); }();
        return gallery;
    }

    static bool firstCellsShowPictures(AlbumView *view, int count) {
        for (int i = 0; i < count; ++i) {
            AssetCell *cell = view->cellAt(i);
            if (cell == nullptr || !cell->thumb()->hasPicture()) {
                return false;
            }
        }
        return true;
    }

    static QPoint cellCentre(AlbumView *view, int index) {
        AssetCell *cell = view->cellAt(index);
        return cell == nullptr ? QPoint() : cell->geometry().center();
    }

private Q_SLOTS:
    void initTestCase() {
        makePictures(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        registerGalleryScreens();
        registerMediaScreens();
        m_window = std::make_unique<QWidget>();
        m_window->resize(820, 720);
        auto *column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_nav = new Navigator(m_window.get());
        m_nav->setKey(navigatorKey);
        column->addWidget(m_nav);
        m_nav->pushPage(QStringLiteral("/"), [this](QWidget *parent) {
            auto *page = new QWidget(parent);
            auto *buttons = new QVBoxLayout(page);
            m_addMore = new QPushButton(QStringLiteral("Add more"), page);
            m_gallery = new QPushButton(QStringLiteral("Gallery"), page);
            m_viewer = new QPushButton(QStringLiteral("Viewer"), page);
            buttons->addWidget(m_addMore);
            buttons->addWidget(m_gallery);
            buttons->addWidget(m_viewer);
            connect(m_addMore, &QPushButton::clicked, this, [this] {
                GalleryRoad::openGallery(m_addMore,
                                         m_addMore->property("preselected").toStringList(), true,
                                         [this](const std::optional<QList<MediaItem>> &items) {
                                             m_returned = items;
                                             ++m_answers;
                                         });
            });
            connect(m_gallery, &QPushButton::clicked, this,
                    [this] { AppRoutes::gotoGallery(m_gallery, GalleryType::forChat); });
            // As the profile editor opens a just-picked photo: compose mode, no source.
            connect(m_viewer, &QPushButton::clicked, this, [this] {
                AppRoutes::gotoPictureView(m_viewer, false, {},
                                           m_viewer->property("files").toStringList());
            });
            return page;
        });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase() { m_window.reset(); }

    void init() {
        m_returned.reset();
        m_answers = 0;
    }

    void cleanup() {
        m_nav->popUntil([](const QString &name) { return name == QLatin1String("/"); });
        widgetwaits::runQueued();
    }

    void photosPageInWithThumbnails() {
        Gallery *gallery = openAddMore();
        AlbumView *photos = gallery->photos();
        QTRY_COMPARE(photos->notifier()->state().assets.size(), 80);
        QTRY_VERIFY(firstCellsShowPictures(photos, 8));
        // Newest first: the last written picture leads.
        QCOMPARE(photos->notifier()->state().assets.first().asset.title.value_or(QString()),
                 QStringLiteral("IMG_0199.jpg"));
        shoot(QStringLiteral("photos"));
        // Scrolled to near the end, the rest pages in.
        QScrollBar *bar = photos->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_COMPARE(photos->notifier()->state().assets.size(), 200);
        // A full page of 120 may not be the last: the next read finds the end.
        QTRY_VERIFY(!photos->notifier()->state().loadingMore);
        bar->setValue(bar->maximum());
        QTRY_VERIFY(!photos->notifier()->state().hasMore);
        bar->setValue(bar->maximum());
        QTRY_VERIFY(photos->cellAt(199) != nullptr);
        QTRY_VERIFY(photos->cellAt(199)->thumb()->hasPicture());
        // Far rows are not built.
        QVERIFY(photos->cellAt(0) == nullptr);
    }

    void albumsListTheFoldersWithCounts() {
        QTest::mouseClick(m_gallery, Qt::LeftButton);
        Gallery *gallery = nullptr;
        QTRY_VERIFY((gallery = topGallery()) != nullptr);
        auto *pill = gallery->findChild<QWidget *>(QStringLiteral("galleryPill_Albums"));
        QVERIFY(pill);
        QTest::mouseClick(pill, Qt::LeftButton);
        QCOMPARE(gallery->currentTab(), 1);
        QTRY_COMPARE(gallery->albumsTab()->cards().size(), 3);
        QStringList seen;
        for (AlbumCard *card : gallery->albumsTab()->cards()) {
            seen << QStringLiteral("%1 %2")
                        .arg(card->album().album.name)
                        .arg(card->album().assetCount);
        }
        QCOMPARE(seen, (QStringList{"Recent 200", "Camera 120", "Trip 80"}));
        // The select button belongs to the "Photos" tab.
        QVERIFY(gallery->findChild<QWidget *>(QStringLiteral("gallerySelectMode"))->isHidden());
        shoot(QStringLiteral("albums"));

        // A card opens its album as a page of its own.
        AlbumCard *trip = gallery->albumsTab()->cards().at(2);
        QTest::mouseClick(trip, Qt::LeftButton);
        AlbumView *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<AlbumView *>(m_nav->topRoute()->content())) != nullptr);
        QTRY_COMPARE(page->notifier()->state().assets.size(), 80);
        QCOMPARE(page->titleText(), QStringLiteral("Trip"));
        QTRY_VERIFY(firstCellsShowPictures(page, 4));
        shoot(QStringLiteral("album_page"));
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("albumBack")), Qt::LeftButton);
        QTRY_COMPARE(topGallery(), gallery);
    }

    void aSixthIsRefusedAndFiveGoBack() {
        Gallery *gallery = openAddMore();
        AlbumView *photos = gallery->photos();
        QTRY_VERIFY(firstCellsShowPictures(photos, 8));
        // A long press starts select mode with that item.
        AssetCell *first = photos->cellAt(0);
        GalleryStateController *selection = gallery->holders()->selection();
        QTest::mousePress(first, Qt::LeftButton, {}, QPoint(20, 20));
        // Held until the long press has taken the cell, however slow the machine.
        QTRY_VERIFY_WITH_TIMEOUT(selection->state().canSelect, 10000);
        QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(selection->state().selectedAssets.size(), 1);
        for (int i = 1; i <= 4; ++i) {
            QTest::mouseClick(photos->cellAt(i), Qt::LeftButton);
        }
        QCOMPARE(selection->state().selectedAssets.size(), 5);
        QTest::mouseClick(photos->cellAt(5), Qt::LeftButton);
        QCOMPARE(selection->state().selectedAssets.size(), 5);
        QCOMPARE(NoticeHost::forWindow(m_window.get())->currentSnackBarText(),
                 QStringLiteral("You can select up to 5 items"));
        QVERIFY(photos->cellAt(5)->isBlocked());
        auto *count = photos->findChild<QLabel *>(QStringLiteral("gallerySelectionCount"));
        QCOMPARE(count->text(), QStringLiteral("5/5"));
        shoot(QStringLiteral("five_selected"));
        // Unselecting the second renumbers the rest.
        QTest::mouseClick(photos->cellAt(1), Qt::LeftButton);
        QCOMPARE(selection->positionOf(photos->cellAt(2)->item()), 2);
        QTest::mouseClick(photos->cellAt(6), Qt::LeftButton);

        QTest::mouseClick(photos->findChild<QWidget *>(QStringLiteral("galleryDone")),
                          Qt::LeftButton);
        QTRY_COMPARE(m_answers, 1);
        QVERIFY(m_returned);
        QCOMPARE(m_returned->size(), 5);
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        for (const MediaItem &item : *m_returned) {
            QVERIFY(item.isImage());
            QVERIFY(item.file && item.file->startsWith(pictures));
            QVERIFY(QFile::exists(*item.file));
        }
        QCOMPARE(m_returned->first().file->section('/', -1), QStringLiteral("IMG_0199.jpg"));
        QTRY_VERIFY(topGallery() == nullptr);
    }

    void aDragSelectsTheCellsItPasses() {
        Gallery *gallery = openAddMore({QStringLiteral("/elsewhere/IMG_0198.jpg")});
        AlbumView *photos = gallery->photos();
        GalleryStateController *selection = gallery->holders()->selection();
        // The preselected file starts selected, by its name.
        QTRY_COMPARE(selection->state().selectedAssets.size(), 1);
        QCOMPARE(selection->state().selectedAssets.first().asset.title.value_or(QString()),
                 QStringLiteral("IMG_0198.jpg"));
        QTRY_VERIFY(photos->cellAt(7) != nullptr);
        QWidget *canvas = photos->canvas();
        // From the spacing right of the first cell of the second row, across that row.
        const QRect cell4 = photos->cellAt(4)->geometry();
        const QPoint start(cell4.right() + 2, cell4.center().y());
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        // Held until the long press has taken the cell under it, however slow the machine.
        QTRY_COMPARE_WITH_TIMEOUT(selection->state().selectedAssets.size(), 2, 10000);
        for (int i : {5, 6, 6, 7}) {
            QTest::mouseMove(canvas, cellCentre(photos, i));
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, cellCentre(photos, 7));
        QStringList titles;
        for (const AssetWrapper &a : selection->state().selectedAssets) {
            titles << a.asset.title.value_or(QString());
        }
        // 198 (preselected, second cell) then the row 195..192: 4 under the press, then 5, 6, 7.
        QCOMPARE(titles, (QStringList{"IMG_0198.jpg", "IMG_0195.jpg", "IMG_0194.jpg",
                                      "IMG_0193.jpg", "IMG_0192.jpg"}));
        // The close button leaves select mode first, then closes with nothing.
        QWidget *close = gallery->findChild<QWidget *>(QStringLiteral("galleryClose"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(selection->state().selectedAssets.isEmpty());
        QVERIFY(topGallery() == gallery);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_COMPARE(m_answers, 1);
        QVERIFY(!m_returned);
    }

    // A scroll bar that comes after the first layout narrows the grid; until the cells are
    // laid out again, a press means the cell it lands on, as shown.
    void aPressHitsTheCellAsShownBeforeTheNextLayout() {
        Gallery *gallery = openAddMore();
        AlbumView *photos = gallery->photos();
        GalleryStateController *selection = gallery->holders()->selection();
        QTRY_VERIFY(photos->cellAt(7) != nullptr);
        QWidget *canvas = photos->canvas();
        const QRect cell4 = photos->cellAt(4)->geometry();
        const int shownWidth = canvas->width();
        // The grid narrows by 12 px; its relayout waits for the next turn of the loop.
        m_nav->resize(m_nav->width() - 12, m_nav->height());
        QVERIFY(photos->scrollArea()->viewport()->width() < shownWidth);
        QCOMPARE(canvas->width(), shownWidth);
        QTest::mousePress(canvas, Qt::LeftButton, {},
                          QPoint(cell4.right() + 2, cell4.center().y()));
        QTRY_COMPARE_WITH_TIMEOUT(selection->state().selectedAssets.size(), 1, 10000);
        QTest::mouseRelease(canvas, Qt::LeftButton, {},
                            QPoint(cell4.right() + 2, cell4.center().y()));
        QCOMPARE(selection->state().selectedAssets.first().asset.title.value_or(QString()),
                 QStringLiteral("IMG_0195.jpg"));
        m_window->layout()->invalidate();
    }

    // A busy loop may hand on the move before the long press's timer: a press held long
    // enough still takes its cell, and the move its own.
    void aMoveAfterALongHoldStartsTheDragEvenBeforeTheTimer() {
        Gallery *gallery = openAddMore();
        AlbumView *photos = gallery->photos();
        GalleryStateController *selection = gallery->holders()->selection();
        QTRY_VERIFY(photos->cellAt(7) != nullptr);
        QWidget *canvas = photos->canvas();
        QVERIFY(widgetwaits::laidOut(canvas));
        QTest::mousePress(canvas, Qt::LeftButton, {}, cellCentre(photos, 4));
        QThread::msleep(AssetCell::longPressMs + 50);  // no events meanwhile
        QTest::mouseMove(canvas, cellCentre(photos, 5));
        QTest::mouseMove(canvas, cellCentre(photos, 6));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, cellCentre(photos, 6));
        QStringList titles;
        for (const AssetWrapper &a : selection->state().selectedAssets) {
            titles << a.asset.title.value_or(QString());
        }
        QCOMPARE(titles, (QStringList{"IMG_0195.jpg", "IMG_0194.jpg", "IMG_0193.jpg"}));
    }

    // The compose viewer's add-more opens the picker with the viewer's files selected; what
    // the picker hands back becomes the viewer's pages.
    void theComposeViewerAddsFromThePicker() {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        const QString first = pictures + QStringLiteral("/Trip/IMG_0199.jpg");
        m_viewer->setProperty("files", QStringList{first});
        QTest::mouseClick(m_viewer, Qt::LeftButton);
        PictureView *viewer = nullptr;
        QTRY_VERIFY((viewer = qobject_cast<PictureView *>(m_nav->topRoute()->content())) !=
                    nullptr);
        QCOMPARE(viewer->entryCount(), 1);
        auto *addMore = viewer->findChild<QWidget *>(QStringLiteral("PictureViewAddMore"));
        QVERIFY(addMore);
        QTest::mouseClick(addMore, Qt::LeftButton);
        Gallery *gallery = nullptr;
        QTRY_VERIFY((gallery = topGallery()) != nullptr);
        QCOMPARE(m_nav->topRoute()->name(), QStringLiteral("/galleryAddMore"));
        AlbumView *photos = gallery->photos();
        GalleryStateController *selection = gallery->holders()->selection();
        // The viewer's picture is the newest, the first cell, and starts selected.
        QTRY_COMPARE(selection->state().selectedAssets.size(), 1);
        QTRY_VERIFY(firstCellsShowPictures(photos, 8));
        for (int i : {1, 2, 3, 4}) {
            QTest::mouseClick(photos->cellAt(i), Qt::LeftButton);
        }
        QCOMPARE(selection->state().selectedAssets.size(), 5);
        shoot(QStringLiteral("add_more_picker"));
        QTest::mouseClick(photos->findChild<QWidget *>(QStringLiteral("galleryDone")),
                          Qt::LeftButton);
        QTRY_COMPARE(m_nav->topRoute()->content(), viewer);
        QTRY_COMPARE(viewer->entryCount(), 5);
        QStringList names;
        for (const MediaItem &item : viewer->items()) {
            names << item.file.value_or(QString()).section('/', -1);
        }
        QCOMPARE(names, (QStringList{"IMG_0199.jpg", "IMG_0198.jpg", "IMG_0197.jpg", "IMG_0196.jpg",
                                     "IMG_0195.jpg"}));
        // The page kept is the one that was there, under its own path.
        QCOMPARE(*viewer->items().first().file, first);
        QCOMPARE(viewer->title(), QStringLiteral("1 / 5"));
        QVERIFY(widgetwaits::settled(m_window.get()));
        QVERIFY(m_window->grab().save(shotsDir() + QStringLiteral("/viewer_five.png")));

        // Again, leaving out the first two: their pages go, the rest stay in order.
        QTest::mouseClick(viewer->findChild<QWidget *>(QStringLiteral("PictureViewAddMore")),
                          Qt::LeftButton);
        QTRY_VERIFY((gallery = topGallery()) != nullptr);
        photos = gallery->photos();
        selection = gallery->holders()->selection();
        QTRY_COMPARE(selection->state().selectedAssets.size(), 5);
        QTRY_VERIFY(photos->cellAt(1) != nullptr);
        QTest::mouseClick(photos->cellAt(0), Qt::LeftButton);
        QTest::mouseClick(photos->cellAt(1), Qt::LeftButton);
        QCOMPARE(selection->state().selectedAssets.size(), 3);
        QTest::mouseClick(photos->findChild<QWidget *>(QStringLiteral("galleryDone")),
                          Qt::LeftButton);
        QTRY_COMPARE(viewer->entryCount(), 3);
        names.clear();
        for (const MediaItem &item : viewer->items()) {
            names << item.file.value_or(QString()).section('/', -1);
        }
        QCOMPARE(names, (QStringList{"IMG_0197.jpg", "IMG_0196.jpg", "IMG_0195.jpg"}));
        QVERIFY(viewer->currentIndex() >= 0 && viewer->currentIndex() < 3);

        // Closed without a choice, nothing changes.
        QTest::mouseClick(viewer->findChild<QWidget *>(QStringLiteral("PictureViewAddMore")),
                          Qt::LeftButton);
        QTRY_VERIFY((gallery = topGallery()) != nullptr);
        QTRY_COMPARE(gallery->holders()->selection()->state().selectedAssets.size(), 3);
        QWidget *close = gallery->findChild<QWidget *>(QStringLiteral("galleryClose"));
        QTest::mouseClick(close, Qt::LeftButton);  // select mode off
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_COMPARE(m_nav->topRoute()->content(), viewer);
        widgetwaits::runQueued();
        QCOMPARE(viewer->entryCount(), 3);
    }

    // Opened from the camera's road, a tap hands the item to a compose viewer whose more
    // items come from the camera.
    void aTapOpensAComposeViewerFedByTheCamera() {
        QTest::mouseClick(m_gallery, Qt::LeftButton);
        Gallery *gallery = nullptr;
        QTRY_VERIFY((gallery = topGallery()) != nullptr);
        AlbumView *photos = gallery->photos();
        QTRY_VERIFY(firstCellsShowPictures(photos, 4));
        QTest::mouseClick(photos->cellAt(0), Qt::LeftButton);
        PictureView *viewer = nullptr;
        QTRY_VERIFY((viewer = m_nav->topRoute()->content()->findChild<PictureView *>()) != nullptr);
        QCOMPARE(viewer->entryCount(), 1);
        QVERIFY(viewer->items().first().isImage());
        QCOMPARE(viewer->items().first().file.value_or(QString()).section('/', -1),
                 QStringLiteral("IMG_0199.jpg"));
        auto *addMore = viewer->findChild<QWidget *>(QStringLiteral("PictureViewAddMore"));
        QVERIFY(addMore);
        QCOMPARE(addMore->findChild<MaterialIcon *>()->name(), QStringLiteral("camera_alt"));
        auto *page = qobject_cast<EditableImagePage *>(viewer->currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->hasPicture());
        shoot(QStringLiteral("compose_sheet"));
    }
};

QTEST_MAIN(GalleryPickerTest)
#include "test_gallery_picker.moc"

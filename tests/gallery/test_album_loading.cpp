#include <QSignalSpy>
#include <QTest>

#include "gallery/support/FakePhotoLibrary.h"
#include "media/gallery/library/AlbumAssetsNotifier.h"
#include "media/gallery/library/AlbumsNotifier.h"
#include "media/gallery/library/GallerySelection.h"
#include "media/gallery/library/GalleryStateController.h"
#include "media/gallery/library/GalleryThumbCache.h"

Q_DECLARE_METATYPE(QList<MediaItem>)

namespace {

AssetWrapper asset(const QString &id, const QString &title = {}) {
    return {{id, title.isEmpty() ? id : title, AssetType::image}};
}

PhotoAlbum albumOf(const QString &id) {
    return {id, id, false};
}

}  // namespace

class AlbumLoadingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cacheEvictsTheLeastRecentlyUsed() {
        GalleryThumbCache &cache = GalleryThumbCache::instance();
        for (int i = 0; i < GalleryThumbCache::capacity; ++i) {
            cache.put(GalleryThumbCache::keyOf(QString::number(i), 250), QByteArray(1, 'x'));
        }
        QCOMPARE(cache.size(), 600);
        // Read just before, the oldest key survives; the second oldest goes instead.
        QVERIFY(cache.get(QStringLiteral("0@250")));
        cache.put(QStringLiteral("new@250"), QByteArray(1, 'y'));
        QCOMPARE(cache.size(), 600);
        QVERIFY(cache.contains(QStringLiteral("0@250")));
        QVERIFY(!cache.contains(QStringLiteral("1@250")));
        // Putting a held key again evicts nothing.
        cache.put(QStringLiteral("2@250"), QByteArray(1, 'z'));
        QVERIFY(cache.contains(QStringLiteral("3@250")));
        QCOMPARE(*cache.get(QStringLiteral("2@250")), QByteArray(1, 'z'));
        // Another edge is another key.
        QVERIFY(!cache.contains(QStringLiteral("2@100")));
    }

    void albumsSkipEmptyAudioAndCoverless() {
        FakePhotoLibrary library;
        library.addAlbum(QStringLiteral("all"), 3, true);
        library.addAlbum(QStringLiteral("empty"), 0);
        library.addAlbumItems(
            QStringLiteral("songs"),
            {{QStringLiteral("a.mp3"), QStringLiteral("a.mp3"), AssetType::audio}});
        library.addAlbumItems(
            QStringLiteral("docs"),
            {{QStringLiteral("a.pdf"), QStringLiteral("a.pdf"), AssetType::other}});
        library.addAlbum(QStringLiteral("trip"), 2);
        AlbumsNotifier albums(&library);
        albums.loadAlbums(GalleryType::forChat);
        QTRY_COMPARE(albums.state().albums.size(), 2);
        QCOMPARE(albums.state().albums.at(0).album.id, QStringLiteral("all"));
        QCOMPARE(albums.state().albums.at(0).assetCount, 3);
        QCOMPARE(albums.state().albums.at(1).album.id, QStringLiteral("trip"));
        QVERIFY(QImage::fromData(albums.state().albums.at(1).coverBytes).size() == QSize(250, 250));
    }

    void firstPageThenPagesOf120() {
        FakePhotoLibrary library;
        library.addAlbum(QStringLiteral("a"), 300);
        AlbumAssetsNotifier notifier(&library);
        notifier.loadAssets(albumOf(QStringLiteral("a")), GalleryType::forChat);
        QVERIFY(notifier.state().isLoading);
        QTRY_VERIFY(!notifier.state().isLoading);
        QCOMPARE(notifier.state().assets.size(), 80);
        QVERIFY(notifier.state().hasMore);
        // Two calls at once read one page.
        const int before = library.reads;
        notifier.loadMore();
        notifier.loadMore();
        QVERIFY(notifier.state().loadingMore);
        QTRY_COMPARE(notifier.state().assets.size(), 200);
        QCOMPARE(library.reads, before + 1);
        QVERIFY(!notifier.fetchingMore());
        notifier.loadMore();
        QTRY_COMPARE(notifier.state().assets.size(), 300);
        QVERIFY(!notifier.state().hasMore);
        const int after = library.reads;
        notifier.loadMore();  // nothing more to read
        QCOMPARE(library.reads, after);
    }

    void anAlbumOfExactly80() {
        FakePhotoLibrary library;
        library.addAlbum(QStringLiteral("a"), 80);
        AlbumAssetsNotifier notifier(&library);
        notifier.loadAssets(albumOf(QStringLiteral("a")), GalleryType::forChat);
        QTRY_VERIFY(!notifier.state().isLoading);
        QCOMPARE(notifier.state().assets.size(), 80);
        QVERIFY(notifier.moreAvailable());
        QVERIFY(notifier.state().hasMore);
        notifier.loadMore();
        QTRY_VERIFY(!notifier.state().loadingMore);
        QCOMPARE(notifier.state().assets.size(), 80);
        QVERIFY(!notifier.moreAvailable());
        QVERIFY(!notifier.state().hasMore);
    }

    void reelsReadOnUntilAVideo() {
        FakePhotoLibrary library;
        // Videos only at 250 and 251: pages 0-80 and 80-200 hold none.
        library.addAlbum(QStringLiteral("a"), 400, false,
                         [](int i) { return i == 250 || i == 251; });
        AlbumAssetsNotifier notifier(&library);
        QSignalSpy published(&notifier, &AlbumAssetsNotifier::changed);
        notifier.loadAssets(albumOf(QStringLiteral("a")), GalleryType::forReels);
        QTRY_VERIFY(!notifier.state().isLoading);
        QCOMPARE(library.reads, 3);
        QCOMPARE(notifier.offset(), 320);
        QCOMPARE(notifier.state().assets.size(), 2);
        QCOMPARE(notifier.state().assets.at(0).asset.type, AssetType::video);
        QCOMPARE(published.count(), 2);  // the empty start and the result, nothing between
    }

    void aStaleLoadIsDropped() {
        FakePhotoLibrary library;
        library.addAlbum(QStringLiteral("old"), 100);
        library.addAlbum(QStringLiteral("new"), 10);
        AlbumAssetsNotifier notifier(&library);
        library.hold = true;
        notifier.loadAssets(albumOf(QStringLiteral("old")), GalleryType::forChat);
        notifier.loadAssets(albumOf(QStringLiteral("new")), GalleryType::forChat);
        QCOMPARE(library.held(), 2);
        library.hold = false;
        library.releaseAll();  // the old page arrives first, under the old token
        QTRY_VERIFY(!notifier.state().isLoading);
        QCOMPARE(notifier.state().assets.size(), 10);
        QVERIFY(notifier.state().assets.at(0).asset.id.startsWith(QStringLiteral("new/")));
        QCOMPARE(notifier.offset(), 10);
        // The prefetch fills the cache for the new album only.
        QTRY_VERIFY(GalleryThumbCache::instance().contains(
            GalleryThumbCache::keyOf(notifier.state().assets.at(9).asset.id, 250)));
        QVERIFY(!GalleryThumbCache::instance().contains(QStringLiteral("old/old-0.jpg@250")));
    }

    void prefetchMakesEachThumbnailOnce() {
        FakePhotoLibrary library;
        library.addAlbum(QStringLiteral("once"), 30);
        AlbumAssetsNotifier notifier(&library);
        notifier.loadAssets(albumOf(QStringLiteral("once")), GalleryType::forChat);
        QTRY_VERIFY(GalleryThumbCache::instance().contains(QStringLiteral("once/once-29.jpg@250")));
        QTest::qWait(50);  // a second making would show by now: a bounded look
        QCOMPARE(library.thumbnails, 30);
    }

    void selection_data() {
        QTest::addColumn<QStringList>("steps");  // +id selects, -id unselects, "toggle"
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("canSelect");
        QTest::addColumn<bool>("lastRefused");
        QTest::newRow("a sixth is refused")
            << QStringList{"toggle", "+a", "+b", "+c", "+d", "+e", "+f"}
            << QStringList{"a", "b", "c", "d", "e"} << true << true;
        QTest::newRow("selecting twice keeps one")
            << QStringList{"toggle", "+a", "+a"} << QStringList{"a"} << true << false;
        QTest::newRow("unselecting renumbers") << QStringList{"toggle", "+a", "+b", "+c", "-b"}
                                               << QStringList{"a", "c"} << true << false;
        QTest::newRow("toggling off empties")
            << QStringList{"toggle", "+a", "+b", "toggle"} << QStringList{} << false << false;
    }
    void selection() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, selected);
        QFETCH(bool, canSelect);
        QFETCH(bool, lastRefused);
        GalleryStateController controller;
        bool refused = false;
        for (const QString &step : steps) {
            if (step == QLatin1String("toggle")) {
                controller.toggleCanSelect();
            } else if (step.startsWith('+')) {
                refused = !controller.selectAsset(asset(step.mid(1)));
            } else {
                controller.unselectAsset(asset(step.mid(1)));
            }
        }
        QStringList ids;
        for (const AssetWrapper &a : controller.state().selectedAssets) {
            ids << a.asset.id;
        }
        QCOMPARE(ids, selected);
        QCOMPARE(controller.state().canSelect, canSelect);
        QCOMPARE(refused, lastRefused);
        if (selected.size() == 2 && selected.last() == QLatin1String("c")) {
            QCOMPARE(controller.positionOf(asset("c")), 2);
        }
    }

    void preselection() {
        GalleryStateController controller;
        controller.init(true, true,
                        {"/home/u/Pictures/x.jpg", "/tmp/dup.jpg", "/a/b/far.jpg", "c.jpg", "d.jpg",
                         "e.jpg", "f.jpg"});
        QCOMPARE(controller.preselectedNames().first(), QStringLiteral("x.jpg"));
        controller.applyPreselection({});  // nothing loaded yet
        QVERIFY(!controller.preselectionApplied());
        // far.jpg is not among the loaded items; the two dup.jpg both count.
        controller.applyPreselection(
            {asset("1", "dup.jpg"), asset("2", "x.jpg"), asset("3", "dup.jpg"), asset("4", "c.jpg"),
             asset("5", "d.jpg"), asset("6", "e.jpg"), asset("7", "f.jpg")});
        QVERIFY(controller.preselectionApplied());
        QVERIFY(controller.state().canSelect);
        QStringList ids;
        for (const AssetWrapper &a : controller.state().selectedAssets) {
            ids << a.asset.id;
        }
        QCOMPARE(ids, (QStringList{"1", "2", "3", "4", "5"}));
        // Once only.
        controller.clearSelection();
        controller.applyPreselection({asset("2", "x.jpg")});
        QVERIFY(controller.state().selectedAssets.isEmpty());
    }

    void indexAt_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<qreal>("scroll");
        QTest::addColumn<int>("expected");  // -1: none
        // Width 406: cells of 100, pitch 102; 10 items (rows 0..2, last row 2 items).
        QTest::newRow("first cell") << QPointF(5, 5) << 0.0 << 0;
        QTest::newRow("x below 0") << QPointF(-1, 5) << 0.0 << -1;
        QTest::newRow("x beyond the width") << QPointF(407, 5) << 0.0 << -1;
        QTest::newRow("right edge is the last column") << QPointF(406, 5) << 0.0 << 3;
        QTest::newRow("above the first row") << QPointF(5, -3) << 0.0 << -1;
        QTest::newRow("second row") << QPointF(110, 105) << 0.0 << 5;
        QTest::newRow("below the last item") << QPointF(310, 210) << 0.0 << -1;
        QTest::newRow("last item") << QPointF(110, 210) << 0.0 << 9;
        QTest::newRow("scrolled") << QPointF(5, 5) << 204.0 << 8;
        QTest::newRow("scrolled past") << QPointF(5, 120) << 204.0 << -1;
    }
    void indexAt() {
        QFETCH(QPointF, point);
        QFETCH(qreal, scroll);
        QFETCH(int, expected);
        const std::optional<int> index = galleryIndexAt(point, 406, scroll, 10);
        QCOMPARE(index.value_or(-1), expected);
    }

    void reconcile_data() {
        QTest::addColumn<QList<MediaItem>>("entries");
        QTest::addColumn<QList<MediaItem>>("returned");
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<bool>("changed");
        const MediaItem a = MediaItem::image("/p/a.jpg");
        const MediaItem b = MediaItem::image("/p/b.jpg");
        const MediaItem web = MediaItem::address("https://x.test/w.jpg");
        QTest::newRow("same selection")
            << QList<MediaItem>{a, b} << QList<MediaItem>{MediaItem::image("/q/a.jpg"), b}
            << QList<int>{0, 1} << QStringList{} << false;
        QTest::newRow("a missing file goes") << QList<MediaItem>{a, b} << QList<MediaItem>{b}
                                             << QList<int>{1} << QStringList{} << true;
        QTest::newRow("twice is added once")
            << QList<MediaItem>{a}
            << QList<MediaItem>{a, MediaItem::image("/p/c.jpg"), MediaItem::image("/r/c.jpg")}
            << QList<int>{0} << QStringList{"/p/c.jpg"} << true;
        QTest::newRow("empty keeps addresses only")
            << QList<MediaItem>{a, web, b} << QList<MediaItem>{} << QList<int>{1} << QStringList{}
            << true;
        QTest::newRow("empty leaves none")
            << QList<MediaItem>{a} << QList<MediaItem>{} << QList<int>{} << QStringList{} << true;
    }
    void reconcile() {
        QFETCH(QList<MediaItem>, entries);
        QFETCH(QList<MediaItem>, returned);
        QFETCH(QList<int>, kept);
        QFETCH(QStringList, added);
        QFETCH(bool, changed);
        const GalleryReconciliation result = reconcileGallerySelection(entries, returned);
        QCOMPARE(result.kept, kept);
        QStringList addedFiles;
        for (const MediaItem &item : result.added) {
            addedFiles << item.file.value_or(QString());
        }
        QCOMPARE(addedFiles, added);
        QCOMPARE(result.changed, changed);
    }
};

QTEST_MAIN(AlbumLoadingTest)
#include "test_album_loading.moc"

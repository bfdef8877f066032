/*
 * Exercises the measuring and clearing of media folders, the hand-over of background results to a
 * context object, and the storage screen built on top of them. The folder tests write small files
 * into a temporary directory, call MediaStorage directly and then look at what is left on disk.
 * The screen tests reach the same folders through a shared window and navigator, which are set up
 * once and reused. The folders are recreated before every test, so a test must write the files it
 * needs before it opens the screen. Work on the pool is waited for with time limits, so a missing
 * result fails the test instead of hanging it.
 */
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include "core/base/AppPaths.h"
#include "core/base/Notices.h"
#include "core/theme/AppFonts.h"
#include "devices/DevicesTestSupport.h"
#include "home/storage/ManageStorageScreen.h"
#include "storage/MediaStorage.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PlaceholderPage.h"

#include <atomic>
#include <memory>

using namespace devicestest;

namespace {

// A result whose second copy on the pool thread, made while the result is handed over (after
// the receiver was chosen), waits until the test has deleted the context.
struct StorageHandOver {
    // Shared between the copies, so the count covers the whole chain of copies and not one object.
    // The declared copy constructor also suppresses the implicit move constructor, so a move is
    // counted as a copy.
    std::shared_ptr<std::atomic<int>> copies;
    QSemaphore *copying = nullptr;
    QSemaphore *deleted = nullptr;
    StorageHandOver(std::shared_ptr<std::atomic<int>> n, QSemaphore *c, QSemaphore *d)
        : copies(std::move(n)), copying(c), deleted(d) {}
    StorageHandOver(const StorageHandOver &other)
        : copies(other.copies), copying(other.copying), deleted(other.deleted) {
        // The thread test comes first, so copies made on the main thread are not counted. Exactly
        // the second pool-thread copy stops here: it signals the test, then waits at most 5
        // seconds, so a failed test cannot block the pool thread for good.
        if (QThread::currentThread() != qApp->thread() && ++*copies == 2) {
            copying->release();
            deleted->tryAcquire(1, 5000);
        }
    }
    StorageHandOver &operator=(const StorageHandOver &) = default;
};

// Creates the parent folders first, because QFile does not. A failed mkpath is not reported by
// itself but shows up as a failed open. The result is true only if the full size was written,
// which lets callers wrap the call in QVERIFY.
bool writeBytes(const QString &path, qint64 size) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'x')) == size;
}

}  // namespace

class StorageTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Parent of the navigator, which is therefore deleted with it. Being declared after the
    // temporary directory, the window is destroyed before the directory is removed.
    QWidget m_window;
    Navigator *m_navigator = nullptr;

    // The app's folder with its media root inside, and a folder outside both.
    QString app() const { return m_dir.filePath(QStringLiteral("app")); }
    QString media() const { return app() + QStringLiteral("/Media"); }
    QString outside() const { return m_dir.filePath(QStringLiteral("outside")); }

    // Gives each test a fresh screen: the predicate accepts no route, so screens pushed by earlier
    // tests are not kept as a stopping point. The result is null if the scan lasts longer than 5
    // seconds or the layout does not settle, so callers check it before use.
    ManageStorageScreen *openScreen() {
        m_navigator->popUntil([](const QString &) { return false; });
        const QString appFolder = app();
        const QString root = media();
        // The two paths are captured by value, so the builder does not depend on the locals of
        // openScreen.
        m_navigator->pushPage(ManageStorageScreen::routeName(), [appFolder, root](QWidget *parent) {
            return new ManageStorageScreen(parent, appFolder, root);
        });
        auto *screen = qobject_cast<ManageStorageScreen *>(m_navigator->topRoute()->content());
        const bool ready = QTest::qWaitFor([screen] { return !screen->scanning(); }, 5000);
        return ready && widgetwaits::laidOut(screen) ? screen : nullptr;
    }

    // Rows are found by object name, the prefix followed by the label, so a renamed label or
    // prefix makes this return null.
    QWidget *row(ManageStorageScreen *screen, const QString &label) {
        return screen->findChild<QWidget *>(QStringLiteral("StorageRow:") + label);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Both locations come from the environment, so the run needs TANDIRO_ASSETS and
        // TANDIRO_BIN to be set. An unset variable reads as an empty string here and raises no
        // error.
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        m_window.resize(800, 720);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Settings"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    // Qt Test runs this before each test function and each data row. It leaves an empty media root
    // without category folders, so files and links from one case cannot change the sizes in the
    // next.
    void init() {
        QDir(app()).removeRecursively();
        QDir(outside()).removeRecursively();
        QVERIFY(QDir().mkpath(media()));
        QVERIFY(QDir().mkpath(outside()));
    }

    // Steps are 1024, not 1000, so 1023 is still shown in bytes and 1536 is 1536 / 1024 = 1.5 KB.
    // Kilobytes and megabytes carry one decimal, gigabytes two.
    void sizeText_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0 B";
        QTest::newRow("below a kilobyte") << qint64(1023) << "1023 B";
        QTest::newRow("a kilobyte") << qint64(1024) << "1.0 KB";
        QTest::newRow("one and a half") << qint64(1536) << "1.5 KB";
        QTest::newRow("a megabyte") << qint64(1048576) << "1.0 MB";
        QTest::newRow("a gigabyte") << qint64(1073741824) << "1.00 GB";
        // The multiplication is done in 64 bits: 5 * 1073741824 = 5368709120 would not fit in an
        // int. Halved, it is 2684354560 bytes, or 2.50 GB.
        QTest::newRow("beyond") << qint64(5) * 1073741824 / 2 << "2.50 GB";
    }
    void sizeText() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(MediaStorage::formatSize(bytes), text);
    }

    // A file below "/Images/Sent" lies below "/Images" too: counted once. Links are not
    // followed, so a folder linked from outside adds nothing.
    void aFileIsCountedOnce() {
        QVERIFY(writeBytes(media() + QStringLiteral("/Images/a.jpg"), 1000));
        QVERIFY(writeBytes(media() + QStringLiteral("/Images/Sent/b.jpg"), 500));
        QVERIFY(writeBytes(media() + QStringLiteral("/Images/.Thumbnails/c.jpg"), 24));
        QVERIFY(writeBytes(outside() + QStringLiteral("/big.bin"), 4096));
        QVERIFY(QFile::link(outside(), media() + QStringLiteral("/Images/linked")));
        const MediaStorage::Category images = MediaStorage::categoriesUnder(media())[0];
        QCOMPARE(images.label, QStringLiteral("Images"));
        // 1000 + 500 + 24 = 1524, so the dot folder counts as well. Counting Sent twice would give
        // 2024, and following the link would add another 4096.
        QCOMPARE(MediaStorage::measure(images.folders), qint64(1524));
        // Missing folders count nothing.
        QCOMPARE(MediaStorage::measure(MediaStorage::categoriesUnder(media())[1].folders),
                 qint64(0));
    }

    // Only regular files go; folders stay, and what a link points at outside is kept.
    void clearingKeepsFoldersAndLinkedFiles() {
        QVERIFY(writeBytes(media() + QStringLiteral("/Images/a.jpg"), 10));
        QVERIFY(writeBytes(media() + QStringLiteral("/Images/Sent/deep/b.jpg"), 10));
        QVERIFY(writeBytes(outside() + QStringLiteral("/keep.txt"), 10));
        QVERIFY(QFile::link(outside(), media() + QStringLiteral("/Images/linkdir")));
        QVERIFY(QFile::link(outside() + QStringLiteral("/keep.txt"),
                            media() + QStringLiteral("/Images/linkfile.txt")));
        const MediaStorage::Category images = MediaStorage::categoriesUnder(media())[0];
        QVERIFY(MediaStorage::clear(app(), media(), images.folders));
        QVERIFY(!QFile::exists(media() + QStringLiteral("/Images/a.jpg")));
        QVERIFY(!QFile::exists(media() + QStringLiteral("/Images/Sent/deep/b.jpg")));
        QVERIFY(QDir(media() + QStringLiteral("/Images/Sent/deep")).exists());
        QVERIFY(QFile::exists(outside() + QStringLiteral("/keep.txt")));
        // The link itself must survive, not just its target. QFile::exists follows links, so
        // isSymLink is what tells that the entry is still there.
        QVERIFY(QFileInfo(media() + QStringLiteral("/Images/linkfile.txt")).isSymLink());
    }

    void clearingRefusesARootOutsideTheAppFolder_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a root outside") << "outside";
        QTest::newRow("the app folder itself") << "app";
        QTest::newRow("a root that is a link") << "link";
    }
    // A refusal means that clear returns false and deletes nothing. In the link case the path lies
    // below the app folder by its text but leads outside, so comparing path prefixes would not be
    // enough to refuse it.
    void clearingRefusesARootOutsideTheAppFolder() {
        QFETCH(QString, kind);
        QVERIFY(writeBytes(outside() + QStringLiteral("/Images/x.jpg"), 10));
        QString root = outside();
        if (kind == QLatin1String("app")) {
            QVERIFY(writeBytes(app() + QStringLiteral("/Images/x.jpg"), 10));
            root = app();
        } else if (kind == QLatin1String("link")) {
            root = app() + QStringLiteral("/LinkedMedia");
            QVERIFY(QFile::link(outside(), root));
        }
        QVERIFY(!MediaStorage::rootIsSafe(app(), root));
        QVERIFY(!MediaStorage::clear(app(), root, MediaStorage::categoriesUnder(root)[0].folders));
        QVERIFY(QFile::exists(outside() + QStringLiteral("/Images/x.jpg")));
        if (kind == QLatin1String("app")) {
            // With the app folder as root, the file outside would survive even a wrongly accepted
            // clear, so this case needs a file of its own to check.
            QVERIFY(QFile::exists(app() + QStringLiteral("/Images/x.jpg")));
        }
    }

    // The screen closes while the pool thread hands over its result: the hand-over is
    // held inside a copy of the result until the screen is deleted on this thread.
    void aScreenClosedDuringTheHandOverIsNotUsed() {
        auto *screen = new QObject();
        QSemaphore copying;
        QSemaphore deleted;
        auto copies = std::make_shared<std::atomic<int>>(0);
        std::atomic<int> calls = 0;
        MediaStorage::runAsync<StorageHandOver>(
            screen,
            [&] {
                return StorageHandOver{copies, &copying, &deleted};
            },
            [&calls](StorageHandOver) { ++calls; });
        // The order matters: once this succeeds, the pool thread is inside the copy. Deleting the
        // context before releasing the semaphore guarantees that the hand-over continues with the
        // context already gone.
        QVERIFY(copying.tryAcquire(1, 5000));
        delete screen;
        deleted.release();
        QTest::qWait(200);  // a result for the deleted screen would come by now: a bounded look
        QCOMPARE(calls.load(), 0);
        // A live context gets its result on its own thread.
        QObject live;
        QThread *ranOn = nullptr;
        MediaStorage::runAsync<int>(
            &live, [] { return 7; }, [&ranOn](int) { ranOn = QThread::currentThread(); });
        // qWaitFor processes events while it waits, which a result delivered through this thread's
        // event loop needs.
        QVERIFY(QTest::qWaitFor([&] { return ranOn != nullptr; }, 5000));
        QCOMPARE(ranOn, QThread::currentThread());
    }

    void noFoldersReadZero() {
        ManageStorageScreen *screen = openScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->totalText(), QStringLiteral("0 B"));
        for (const ManageStorageScreen::StorageItem &item : screen->items()) {
            QCOMPARE(item.size, qint64(0));
        }
    }

    // Long press, choose, confirm, clear: sizes go to 0, the folders stay.
    void theScreenClearsTheChosenCategories() {
        QVERIFY(writeBytes(media() + QStringLiteral("/Images/a.jpg"), 1536));
        QVERIFY(writeBytes(media() + QStringLiteral("/Images/Sent/b.jpg"), 512));
        QVERIFY(writeBytes(media() + QStringLiteral("/Videos/v.mp4"), 1048576));
        QVERIFY(writeBytes(media() + QStringLiteral("/Audio/Sent/s.ogg"), 100));
        ManageStorageScreen *screen = openScreen();
        QVERIFY(screen != nullptr);
        // 1536 + 512 = 2048 for Images. With the video and the 100 bytes of audio the total is
        // 1050724 bytes, which rounds to 1.0 MB.
        QCOMPARE(screen->items()[0].size, qint64(2048));
        QCOMPARE(screen->totalText(), QStringLiteral("1.0 MB"));
        shoot(&m_window, QStringLiteral("storage"));

        // The long press both starts selection mode and selects its row, so one plain click on
        // Audio brings the count to two.
        longPress(row(screen, QStringLiteral("Images")));
        QVERIFY(QTest::qWaitFor([screen] { return screen->selectionMode(); }, 5000));
        click(row(screen, QStringLiteral("Audio")));
        QVERIFY(QTest::qWaitFor([screen] { return screen->items()[2].selected; }, 5000));
        QCOMPARE(screen->selectedText(), QStringLiteral("2 items selected"));
        QVERIFY(screen->confirmMessage().startsWith(
            QStringLiteral("Images, Audio will be removed from this device.\n\nYour messages")));
        shoot(&m_window, QStringLiteral("storage-selection"));

        QList<QString> notices;
        // The presenter holds a reference to the local list, so it is replaced with an empty one
        // below before the list goes out of scope.
        setNoticePresenter([&notices](const Notice &notice) { notices << notice.text; });
        QSignalSpy cleared(screen, &ManageStorageScreen::cleared);
        click(screen->clearButton());
        QWidget *confirm = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (confirm = m_window.findChild<QWidget *>(QStringLiteral("ConfirmClear"))) !=
                       nullptr;
            },
            2000));
        shoot(&m_window, QStringLiteral("storage-confirm"));
        click(confirm);
        QVERIFY(cleared.wait(5000));
        setNoticePresenter({});
        QCOMPARE(notices, QList<QString>{QStringLiteral("Storage cleared successfully")});
        QCOMPARE(screen->items()[0].size, qint64(0));
        QCOMPARE(screen->items()[2].size, qint64(0));
        // The remaining 1048576 bytes give the same text as before clearing, so this line shows
        // that the videos still count, while the item sizes above show what was removed.
        QCOMPARE(screen->totalText(), QStringLiteral("1.0 MB"));
        QVERIFY(!screen->selectionMode());
        QVERIFY(QDir(media() + QStringLiteral("/Images/Sent")).exists());
        QVERIFY(QDir(media() + QStringLiteral("/Audio/Sent")).exists());
        QVERIFY(QFile::exists(media() + QStringLiteral("/Videos/v.mp4")));
    }

    void selectAllThenDeselectAllEndsSelection() {
        ManageStorageScreen *screen = openScreen();
        QVERIFY(screen != nullptr);
        // One selected row out of four is not yet everything, so the first toggle selects the
        // rest. The second finds all of them selected, clears them and thereby leaves selection
        // mode.
        screen->enterSelectionMode(1);
        screen->toggleSelectAll();
        QCOMPARE(screen->selectedText(), QStringLiteral("4 items selected"));
        screen->toggleSelectAll();
        QVERIFY(!screen->selectionMode());
        screen->enterSelectionMode(3);
        QCOMPARE(screen->selectedText(), QStringLiteral("1 item selected"));
        // Deselecting the last selected row ends selection mode too, so the mode does not outlive
        // its selection.
        screen->toggleItem(3);
        QVERIFY(!screen->selectionMode());
    }
};

QTEST_MAIN(StorageTest)
#include "test_storage.moc"

/*
 * Checks snack bars and toasts by reading the visible texts and pixels of a real window. Requests
 * enter through Util, the free functions or presentNotice(), and the presenter installed before
 * the first test shows them in the window of the widget they name. Util::showSnackBar() replaces
 * the bar on screen, while the free showSnackBar() and handleApiError() wait behind it. A topic
 * ties notices together so that they can be withdrawn as a group.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/base/Notices.h"
#include "ui/NoticeHost.h"
#include "ui/ScreenNotices.h"
#include "ui/Util.h"
#include "ui/support/WidgetProbe.h"

using WidgetProbe::visibleTexts;

class NoticesTest : public QObject {
    Q_OBJECT

    QWidget *m_window = nullptr;

    // Only visible labels are counted, so an empty list means that nothing is on screen, whatever
    // may still be queued.
    QStringList snackBars() const { return visibleTexts(m_window, "snackBarText"); }
    QStringList toasts() const { return visibleTexts(m_window, "toast"); }

    QColor snackBarColour() const {
        QWidget *bar = WidgetProbe::visibleChild(m_window, "snackBar");
        // Samples the background near the left edge at half height. Without a bar the colour is
        // invalid and equals none of the expected ones, so the comparison fails instead of
        // crashing.
        return bar ? WidgetProbe::pixel(bar, QPoint(8, bar->height() / 2)) : QColor();
    }

private Q_SLOTS:
    void initTestCase() {
        // Kept short so that the tests can wait for notices to expire. They hold for the whole
        // run, and the waits further down must stay longer than these values.
        setNoticeDurations({300, 200, 200});
        installNoticePresenter();
    }

    void init() {
        m_window = new QWidget;
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup() {
        delete m_window;
        m_window = nullptr;
    }

    void replacingSnackBarLeavesOnlyTheLast() {
        Util::showSnackBar(m_window, "first");
        QCOMPARE(snackBars(), QStringList{"first"});
        Util::showSnackBar(m_window, "second");
        QCOMPARE(snackBars(), QStringList{"second"});

        QWidget *bar = WidgetProbe::visibleChild(m_window, "snackBar");
        QVERIFY(bar->geometry().bottom() < m_window->height());
        m_window->resize(500, 400);
        // The bar has to follow a window that shrinks from 800 by 600 to 500 by 400. Both edges
        // are polled, as the move may need a turn of the event loop.
        QTRY_VERIFY(bar->geometry().bottom() < 400 && bar->geometry().right() < 500);

        QTRY_COMPARE_WITH_TIMEOUT(snackBars(), QStringList{}, 2000);
        // The wait is longer than the largest duration set in initTestCase(), so a replaced bar
        // that had been put back in the queue would show up here.
        QTest::qWait(350);  // the first one never comes back
        QCOMPARE(snackBars(), QStringList{});
    }

    // A snack bar stands above a screen's bottom button, which stays in sight and takes
    // its clicks.
    void aSnackBarStandsAboveTheBottomButton() {
        auto *save = new QPushButton(QStringLiteral("Save Credit Note"), m_window);
        // In the 600 high window the button covers rows 536 to 599, the strip along the bottom
        // edge that the bar must keep clear of.
        save->setGeometry(0, m_window->height() - 64, m_window->width(), 64);
        save->show();
        int clicks = 0;
        connect(save, &QPushButton::clicked, save, [&clicks] { ++clicks; });
        Util::showSnackBar(m_window, "Select at least one item");
        QWidget *bar = WidgetProbe::visibleChild(m_window, "snackBar");
        QVERIFY(bar != nullptr);
        QVERIFY(!bar->geometry().intersects(save->geometry()));
        // Being moved up must not push the bar out of the window at the top.
        QVERIFY(bar->geometry().top() >= 0);
        const QPoint middle = save->geometry().center();
        // mouseClick() delivers straight to the button and would succeed even beneath another
        // widget. childAt() is what proves that nothing, not even a transparent layer, lies over
        // it.
        QCOMPARE(m_window->childAt(middle), save);
        QTest::mouseClick(save, Qt::LeftButton, {}, save->mapFrom(m_window, middle));
        QCOMPARE(clicks, 1);
        delete save;
    }

    void queuedSnackBarsShowOneAfterTheOther() {
        showSnackBar(m_window, "one");
        showSnackBar(m_window, "two", QColor(0x00, 0x80, 0x00));
        QCOMPARE(snackBars(), QStringList{"one"});
        QTRY_COMPARE_WITH_TIMEOUT(snackBars(), QStringList{"two"}, 2000);
        // Read only after the text has changed to "two"; before that, the sample would come from
        // the first bar.
        QCOMPARE(snackBarColour(), QColor(0x00, 0x80, 0x00));
        QTRY_COMPARE_WITH_TIMEOUT(snackBars(), QStringList{}, 2000);
    }

    // Snack bars said about an outcome not yet known: the newest of a topic takes the place
    // of those still waiting, and once the truth is known they all go, shown or waiting,
    // while what else waits still comes.
    void aTopicsSnackBarsGoOnceWithdrawn() {
        const QString topic = QStringLiteral("party save");
        presentNotice({Notice::Kind::SnackBar, "checking", QString(), m_window, topic});
        presentNotice({Notice::Kind::QueuedSnackBar, "other news", QString(), m_window});
        presentNotice({Notice::Kind::QueuedSnackBar, "not saved", QString(), m_window, topic});
        // This pushes out "not saved", which waits under the same topic, but not "checking", which
        // is already on screen. "other news" and "still unknown" remain, hence the 2 below.
        presentNotice({Notice::Kind::QueuedSnackBar, "still unknown", QString(), m_window, topic});
        NoticeHost *host = NoticeHost::forWindow(m_window);
        QCOMPARE(snackBars(), QStringList{"checking"});
        QCOMPARE(host->queuedSnackBars(), 2);  // "not saved" gave way to the newer one

        withdrawNotices(topic);
        // Withdrawing removes the bar on screen as well as the waiting one. "other news" moves up
        // at once, without waiting for a timer, which leaves the queue empty.
        QCOMPARE(snackBars(), QStringList{"other news"});
        QCOMPARE(host->queuedSnackBars(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(snackBars(), QStringList{}, 2000);

        // Without a topic nothing is taken back.
        Util::showSnackBar(m_window, "saved");
        withdrawNotices(topic);
        QCOMPARE(snackBars(), QStringList{"saved"});
    }

    // Server errors wait behind the message on screen and come in red.
    void apiErrorQueuesInRed() {
        Util::showSnackBar(m_window, "saved");
        handleApiError("Bill not found", m_window);
        // The error is only queued at this point. A replacing bar would have taken "saved" away
        // before it could be read.
        QCOMPARE(snackBars(), QStringList{"saved"});
        QTRY_COMPARE_WITH_TIMEOUT(snackBars(), QStringList{"Bill not found"}, 2000);
        QCOMPARE(snackBarColour(), QColor(0xFF, 0x00, 0x00));
    }

    void toastsFromCodeWithoutAScreen() {
        // No widget is passed, so the toast has to find the shown window by itself.
        showWarning("Out of stock");
        QCOMPARE(toasts(), QStringList{"Out of stock"});
        QWidget *toast = WidgetProbe::visibleChild(m_window, "toast");
        // Three pixels below the top edge, halfway across, the sample shows the toast's background
        // and not its text.
        QCOMPARE(WidgetProbe::pixel(toast, QPoint(toast->width() / 2, 3)),
                 QColor(0xFF, 0x52, 0x52));

        showsuccess("Saved");
        // A new toast takes the place of the old one immediately; toasts do not queue.
        QCOMPARE(toasts(), QStringList{"Saved"});
        // Looked up again because the earlier pointer belongs to the toast that was just replaced.
        toast = WidgetProbe::visibleChild(m_window, "toast");
        QCOMPARE(WidgetProbe::pixel(toast, QPoint(toast->width() / 2, 3)),
                 QColor(0x4C, 0xAF, 0x50));
        QTRY_COMPARE_WITH_TIMEOUT(toasts(), QStringList{}, 2000);
    }

    void noticeGoesToTheContextsOwnWindow() {
        QWidget other;
        other.resize(400, 300);
        auto *screen = new QWidget(&other);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        Util::showSnackBar(screen, "on the other window");
        QCOMPARE(visibleTexts(&other, "snackBarText"), QStringList{"on the other window"});
        // The fixture's window is visible too, so this shows that the context decides, not
        // whichever window happens to be open.
        QCOMPARE(snackBars(), QStringList{});
    }

    // A screen that was taken out of its window gets no notice, and nothing breaks.
    void contextOffScreenShowsNothing() {
        auto *screen = new QWidget(m_window);
        // Without a parent the widget counts as a window of its own, though a hidden one. It must
        // not become a host, and the notices must not fall back to m_window either.
        screen->setParent(nullptr);  // popped: no longer in a shown window
        Util::showSnackBar(screen, "late");
        showSnackBar(screen, "late too");
        handleApiError("late error", screen);
        QCOMPARE(snackBars(), QStringList{});
        QVERIFY(!screen->findChild<NoticeHost *>());
        // Taking it out of the window also ended the window's ownership, so the test has to delete
        // it.
        delete screen;
    }

    void nothingShownWithoutAnyWindow() {
        // With the only window hidden there is nowhere to show a notice. Both calls, one without a
        // context and one with a null context, must simply return.
        m_window->hide();
        showWarning("nobody sees this");
        Util::showSnackBar(nullptr, "nor this");
        QCOMPARE(toasts(), QStringList{});
        QCOMPARE(snackBars(), QStringList{});
    }
};

QTEST_MAIN(NoticesTest)
#include "test_notices.moc"

/*
 * Tests the offline sheet together with the ConnectivityGuard that opens and closes it, and then
 * the sheet's own painting. check() starts a lookup, the fake resolver's answerLast() supplies its
 * outcome, and the guard reacts by showing or removing the sheet over m_window. One failed probe
 * is not enough and a second opens the sheet; reaching the internet removes it. If the user closes
 * it instead, it stays away until a probe has succeeded.
 */
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "core/connectivity/ConnectivityGuard.h"
#include "shared/FakeResolver.h"
#include "shared/ManualTimers.h"
#include "ui/NoInternetSheet.h"

using Answer = FakeResolver::Answer;

class NoInternetSheetTest : public QObject {
    Q_OBJECT

    QWidget *m_window = nullptr;
    // Borrowed: the guard owns the resolver, so this pointer is good only until cleanup() deletes
    // the guard.
    FakeResolver *m_resolver = nullptr;
    ConnectivityGuard *m_guard = nullptr;

    // The order matters, because answerLast() answers the latest lookup and check() is what starts
    // it.
    void probe(Answer answer) {
        m_guard->check();
        m_resolver->answerLast(answer);
    }

    // The open sheet; closed ones linger until their deferred delete.
    QDialog *sheet() const {
        for (QDialog *dialog : m_window->findChildren<QDialog *>("noInternetDialog")) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        // Null means no sheet is on screen, even if a closed one still waits to be deleted.
        return nullptr;
    }

    static void click(QDialog *dialog, const char *button) {
        auto *target = dialog->findChild<QPushButton *>(button);
        // A failed check returns only from this helper. The test is marked as failed, but its
        // caller carries on.
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }

private Q_SLOTS:
    void init() {
        m_window = new QWidget;
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        auto resolver = std::make_unique<FakeResolver>();
        // The plain pointer has to be taken before the move, which leaves the local unique_ptr
        // empty.
        m_resolver = resolver.get();
        m_guard = new ConnectivityGuard("localhost", std::move(resolver),
                                        std::make_unique<ManualTimers>(), nullptr);
        // The lambda reads m_window when it is called, not at the time of attaching.
        NoInternetSheet::attachToWatchdog(*m_guard, [this] { return m_window; });
    }

    void cleanup() {
        // The guard goes first, so it can't act on a window that is already gone. Deleting the
        // window then takes along the sheets that are its children.
        delete m_guard;
        delete m_window;
    }

    void theWatchdogShowsAndRemovesTheSheet() {
        probe(Answer::NotFound);
        QVERIFY(!sheet());
        probe(Answer::NotFound);
        QDialog *dialog = sheet();
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->findChild<QLabel *>("title")->text(),
                 QStringLiteral("No Internet Connection"));
        QCOMPARE(dialog->findChild<QLabel *>("message")->text(),
                 QStringLiteral("Please check your connection and try again."));
        QCOMPARE(dialog->width(), 480);

        // Retry while offline: one more probe, the same sheet stays.
        click(dialog, "retryButton");
        // Two probes opened the sheet and Retry makes the third lookup, so a count of 3 shows that
        // one click sends exactly one.
        QCOMPARE(m_resolver->lookups().size(), 3u);
        m_resolver->answerLast(Answer::NotFound);
        QCOMPARE(sheet(), dialog);
        // Closed sheets count here too, so a size of 1 proves that the failed retry neither
        // stacked a second sheet nor replaced the first.
        QCOMPARE(m_window->findChildren<QDialog *>("noInternetDialog").size(), 1);

        // Back online with another window above the sheet: only the sheet goes.
        QDialog above(m_window);
        above.show();
        click(dialog, "retryButton");
        m_resolver->answerLast(Answer::Address);
        QVERIFY(!sheet());
        QVERIFY(above.isVisible());
        // The guard closed the sheet itself, which must not count as the user's dismissal, or the
        // next outage would stay hidden.
        QVERIFY(!m_guard->dismissedByUser());
        QTRY_VERIFY(!m_window->findChild<QDialog *>("noInternetDialog"));  // deleted once closed
    }

    void cancelHoldsTheSheetBackUntilTheInternetWasReached() {
        probe(Answer::NotFound);
        probe(Answer::NotFound);
        QDialog *dialog = sheet();
        QVERIFY(dialog);
        click(dialog, "cancelButton");
        QVERIFY(!sheet());
        QVERIFY(m_guard->dismissedByUser());
        // Two failures would normally open the sheet, so its absence shows that the dismissal
        // holds. The one success further down clears it, after which two failures open the sheet
        // again.
        probe(Answer::NotFound);
        probe(Answer::NotFound);
        QVERIFY(!sheet());

        probe(Answer::Address);
        probe(Answer::NotFound);
        probe(Answer::NotFound);
        QVERIFY(sheet());
        QTest::keyClick(sheet(), Qt::Key_Escape);  // closing it any other way counts the same
        QVERIFY(!sheet());
        QVERIFY(m_guard->dismissedByUser());
    }

    void onItsOwnRetryCanCloseTheSheetFirst() {
        // Starts as true so that the test also fails if the callback never runs.
        bool sheetOpenDuringRetry = true;
        QDialog *dialog = nullptr;
        dialog = NoInternetSheet::open(
            m_window, [&] { sheetOpenDuringRetry = dialog->isVisible(); }, true);
        QVERIFY(dialog->isVisible());
        click(dialog, "retryButton");
        QVERIFY(!sheetOpenDuringRetry);
    }

    // Without a compositor whatever the panel leaves unpainted comes out black behind the
    // dark title, so the panel must cover its middle and not only its rim.
    void thePanelIsFilledAcrossItsMiddle() {
        QDialog *dialog = NoInternetSheet::open(m_window, {}, false);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto *panel = dialog->findChild<NoInternetSheet *>("noInternetSheet");
        QVERIFY(panel);
        QImage grabbed = dialog->grab().toImage();
        const qreal scale = grabbed.devicePixelRatio();
        // The grab holds device pixels. With its ratio back at 1, drawImage() copies them one to
        // one; otherwise a grab at ratio 2 would fill only a quarter of the image.
        grabbed.setDevicePixelRatio(1);
        // What the screen shows without a compositor: see-through pixels come out black.
        QImage image(grabbed.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter(&image).drawImage(0, 0, grabbed);

        const QString folder = qEnvironmentVariable("TANDIRO_RENDER_DIR", QDir::currentPath());
        const QString file = QDir(folder).filePath(QStringLiteral("no_internet_sheet.png"));
        // Saved before the pixels are checked, so a failing run leaves the picture named in its
        // message.
        QVERIFY2(image.save(file), qPrintable(file));

        // The geometry is relative to the panel's parent, so these points fit the grab as long as
        // that parent starts at the dialog's top left corner.
        const QRect area = panel->geometry();
        // The middle of the panel, and points beside the text at that height and near
        // the bottom, where the rounded outline and the square lower half overlap.
        const QList<QPoint> probes{area.center(),
                                   {area.left() + 8, area.center().y()},
                                   {area.right() - 8, area.center().y()},
                                   {area.center().x(), area.bottom() - 4}};
        for (const QPoint &point : probes) {
            // Widget coordinates are scaled to device pixels: at a ratio of 2, the point (100, 50)
            // is read at (200, 100). The colour must be exactly white, because a translucent panel
            // would mix with the black and come out grey.
            const QColor colour = image.pixelColor((QPointF(point) * scale).toPoint());
            QVERIFY2(colour == QColor(Qt::white), qPrintable(QStringLiteral("(%1, %2) is %3 in %4")
                                                                 .arg(point.x())
                                                                 .arg(point.y())
                                                                 .arg(colour.name(), file)));
        }
    }
};

QTEST_MAIN(NoInternetSheetTest)
#include "test_no_internet_sheet.moc"

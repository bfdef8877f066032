#include <QDialog>
#include <QLabel>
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
    FakeResolver *m_resolver = nullptr;
    ConnectivityGuard *m_guard = nullptr;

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
        return nullptr;
    }

    static void click(QDialog *dialog, const char *button) {
        auto *target = dialog->findChild<QPushButton *>(button);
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
        m_resolver = resolver.get();
        m_guard = new ConnectivityGuard("localhost", std::move(resolver),
                                        std::make_unique<ManualTimers>(), nullptr);
        NoInternetSheet::attachToWatchdog(*m_guard, [this] { return m_window; });
    }

    void cleanup() {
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
        QCOMPARE(m_resolver->lookups().size(), 3u);
        m_resolver->answerLast(Answer::NotFound);
        QCOMPARE(sheet(), dialog);
        QCOMPARE(m_window->findChildren<QDialog *>("noInternetDialog").size(), 1);

        // Back online with another window above the sheet: only the sheet goes.
        QDialog above(m_window);
        above.show();
        click(dialog, "retryButton");
        m_resolver->answerLast(Answer::Address);
        QVERIFY(!sheet());
        QVERIFY(above.isVisible());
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
        bool sheetOpenDuringRetry = true;
        QDialog *dialog = nullptr;
        dialog = NoInternetSheet::open(
            m_window, [&] { sheetOpenDuringRetry = dialog->isVisible(); }, true);
        QVERIFY(dialog->isVisible());
        click(dialog, "retryButton");
        QVERIFY(!sheetOpenDuringRetry);
    }
};

QTEST_MAIN(NoInternetSheetTest)
#include "test_no_internet_sheet.moc"

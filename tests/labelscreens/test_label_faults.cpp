#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "LabelScreensTestSupport.h"
#include "labels/screens/LabelImagePreview.h"
#include "printing/SavedPrintersStore.h"
#include "ui/PlaceholderPage.h"

using namespace labelscreentest;

namespace {

const QString kToken = QStringLiteral("label-faults-test");
constexpr qint64 kBusiness = 7403;

}  // namespace

// What the label screens tell a user when they cannot do what was asked: no printer saved,
// a saved design that cannot be drawn.
class LabelFaultsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Window> m_window;

    LabelDesignerScreen *openDesigner() {
        m_window->nav()->pushPage("base", [](QWidget *) { return new QWidget(); });
        // As the More menu's resolver answers with no printer saved: none.
        const MoreLabelTargetResolver resolver =
            [](bool, Completion<std::optional<MoreLabelTarget>> done) { done(std::nullopt); };
        m_window->nav()->pushPage("designer", [resolver](QWidget *parent) {
            return new LabelDesignerScreen(kBusiness, std::nullopt, resolver, parent);
        });
        auto *d = m_window->waitFor<LabelDesignerScreen>();
        if (d) {
            (void)QTest::qWaitFor([d] { return d->_loaded; }, 3000);
        }
        return d;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        startApp(m_dir.filePath("preferences.json"));
    }
    void init() {
        prepare(kToken, kBusiness);
        PrefStore::remove(QString::fromLatin1(LabelDesignerScreen::kWorkingCopyKey));
        m_window = std::make_unique<Window>();
        m_window->nav()->setNamedRoutes(
            {{QStringLiteral("PrinterSettingsScreen"), [](QWidget *) -> QWidget * {
                  return new PlaceholderPage(QStringLiteral("PrinterSettingsScreen"));
              }}});
    }
    void cleanup() {
        m_window.reset();
        appContainer().read(panelNavProvider)->reset();
    }

    // With no printer saved, each of the three buttons says so and offers the printer
    // settings; "Printer Settings" opens them, "Not now" only closes the sheet.
    void noPrinterSaidAndSettingsOffered_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("answer");
        QTest::newRow("print labels") << "printLabels"
                                      << "openPrinterSettings";
        QTest::newRow("test border") << "testBorder"
                                     << "notNow";
        QTest::newRow("calibrate") << "calibrate"
                                   << "openPrinterSettings";
    }
    void noPrinterSaidAndSettingsOffered() {
        QFETCH(QString, button);
        QFETCH(QString, answer);
        LabelDesignerScreen *d = openDesigner();
        QVERIFY(d);
        auto *pressed = d->findChild<QPushButton *>(button);
        QVERIFY(pressed != nullptr);
        d->findChild<QScrollArea *>("designerScroll")->ensureWidgetVisible(pressed);
        click(pressed);
        auto *message = waitShown<QLabel>(m_window->nav(), "labelPrinterMissingMessage");
        QVERIFY2(message != nullptr, "nothing was said");
        QVERIFY(message->text().contains(QStringLiteral("Printer Settings")));
        m_window->shoot(QStringLiteral("label_no_printer_") + button);
        const int before = m_window->nav()->count();
        click(waitShown<QPushButton>(m_window->nav(), answer));
        if (answer == QLatin1String("openPrinterSettings")) {
            QTRY_VERIFY_WITH_TIMEOUT(
                m_window->nav()->topRoute() != nullptr &&
                    m_window->nav()->topRoute()->name() == QLatin1String("PrinterSettingsScreen"),
                5000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_window->nav()->count(), before - 1, 5000);
            QCOMPARE(m_window->nav()->topRoute()->content(), d);
        }
        QVERIFY(!d->_busy);
    }

    // A printer saved but the picker closed without a choice is the user's answer: no
    // sheet comes.
    void withAPrinterSavedNothingIsOffered() {
        commontest::Done saved;
        QString id;
        SavedPrintersStore::upsert(
            QStringLiteral("Shelf"), QStringLiteral("wifi"),
            {.ip = QStringLiteral("127.0.0.1"), .mac = std::nullopt, .sysName = std::nullopt},
            [&saved, &id](const SavedPrinter &printer) {
                id = printer.id;
                ++saved.calls;
            });
        QVERIFY(saved.wait());
        LabelDesignerScreen *d = openDesigner();
        QVERIFY(d);
        const int before = m_window->nav()->count();
        click(d->findChild<QPushButton *>("printLabels"));
        QTest::qWait(300);  // nothing more is to come: a bounded look
        QCOMPARE(m_window->nav()->count(), before);
        QVERIFY(shown(m_window->nav(), "labelPrinterMissingMessage") == nullptr);
        commontest::Done removed;
        SavedPrintersStore::remove(id, removed.completion());
        QVERIFY(removed.wait());
    }

    // A saved design that cannot be read, or read but not drawn, shows why in the box
    // instead of a spinner that never ends.
    void anUnreadableDesignShowsAFailure_data() {
        QTest::addColumn<QByteArray>("design");
        QTest::newRow("no object") << QByteArray(R"("not a design")");
        QTest::newRow("elements not a list") << QByteArray(R"({"W":50,"H":25,"elements":7})");
        QTest::newRow("no size") << QByteArray(R"({"W":0,"H":0,"elements":[]})");
    }
    void anUnreadableDesignShowsAFailure() {
        QFETCH(QByteArray, design);
        LabelImagePreview preview(rules::Json::parse(design.toStdString()), LabelData(), 8);
        QSignalSpy failed(&preview, &LabelImagePreview::failed);
        preview.resize(320, 160);
        preview.show();
        QVERIFY(failed.wait(3000) || failed.size() == 1);
        QVERIFY(preview.image().isNull());
        QVERIFY(!preview.failure().isEmpty());
        // The words are drawn in the box: the picture holds the failure's red.
        const QImage drawn = preview.grab().toImage();
        bool red = false;
        for (int y = 0; y < drawn.height() && !red; ++y) {
            for (int x = 0; x < drawn.width() && !red; ++x) {
                const QColor c = drawn.pixelColor(x, y);
                red = c.red() > 180 && c.green() < 120 && c.blue() < 90;
            }
        }
        QVERIFY2(red, "the failure is not drawn");
    }
};

QTEST_MAIN(LabelFaultsTest)
#include "test_label_faults.moc"

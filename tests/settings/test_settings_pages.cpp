/*
 * Drives the pages behind the settings rows against a test server and checks what they show, send
 * and hand over. Before each case init signs in and clears the panel stack, the opened addresses
 * and pending notices. openPage then goes from a notification tap to the settings tab, clicks a
 * row and draws the pushed page in a window of its own, while the cases about the web page itself
 * push a WebViewPage on the navigator. Requests are read back from the server's record for the
 * current token, and opened addresses from the list the replaced browser opener fills.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>

#include <ZXing/ReadBarcode.h>

#include "auth/AuthProvider.h"
#include "components/ActionTileWithIcon.h"
#include "components/StarRating.h"
#include "components/TextElement.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/PolicySite.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/BrowserOpener.h"
#include "models/CoinHistoryListModel.h"
#include "notifications/NotificationService.h"
#include "settings/FeedBackScreen.h"
#include "settings/SettingScreen.h"
#include "settings/ShareandInvite.h"
#include "settings/WebViewPage.h"
#include "settings/support/SettingsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "web/WebContent.h"

using namespace settingstest;

namespace {

// Reads the code back from the pixels the label really draws, so a wrong or unreadable picture is
// caught where comparing the source text would not. The picture is turned into 8-bit grey first,
// because the reader is told that each pixel is one luminance byte.
QString decodeQrLabel(const QLabel *label) {
    const QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_Grayscale8);
    // The view only points into image, which therefore has to outlive the read. The row length is
    // passed on its own because QImage pads rows to 4 bytes: a picture 161 pixels wide has rows of
    // 164 bytes.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(),
                                ZXing::ImageFormat::Lum, int(image.bytesPerLine()));
    const ZXing::Result read =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    // A picture without a readable QR code gives an empty string, so a comparison with the
    // expected code fails instead of crashing.
    return read.isValid() ? QString::fromStdString(read.text()) : QString();
}

// The web page's engine draws through a context shared with the application's, asked for
// before the application starts, as the app's runner does.
const bool sharedContexts = [] {
    // Qt takes this attribute into account only when it is set before the application object
    // exists. The initialiser of a namespace constant runs before main, which QTEST_MAIN supplies
    // at the end.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

}  // namespace

// The pages of the settings tab, each opened from its row: feedback, invitations with
// the point history, the policies and the web page.
class SettingsPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsWindow> m_app;
    // Set again by each init; it tells the server whose scripted answers and recorded requests are
    // meant.
    QString m_token;
    QStringList m_opened;  // what "Open in Browser" handed to the system

    Navigator *nav() { return m_app->navigator; }
    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }

    // The settings tab on the navigator, as a notification tap opens it.
    SettingScreen *openTab() {
        // The same JSON a notification would carry; the handler finds the settings tab from its
        // two fields.
        NotificationService::handleNotificationTap(
            QStringLiteral("{\"type\":\"order\",\"sub_type\":\"settings\"}"), nullptr, nullptr,
            nullptr, [] {});
        // Waits for the tab to become the top route's content; openPage passes a null on to its
        // caller.
        return waitTopContent<SettingScreen>(nav());
    }
    // The row's page, pushed on the panel stack and then shown on the navigator.
    template <class T>
    T *openPage(const QString &rowKey) {
        // Returns null when the tab did not open, when the top panel screen is not a T, or when
        // the page was not drawn in time. Callers check for null before anything else.
        SettingScreen *tab = openTab();
        if (tab == nullptr) {
            return nullptr;
        }
        click(shown(tab, QStringLiteral("SettingsRow:") + rowKey));
        // The row pushes on the panel stack and not on the navigator, so the page is looked up
        // there. The cast turns a click that opened some other page into a null.
        auto *page = qobject_cast<T *>(topPanelScreen());
        if (page != nullptr) {
            // The panel stack keeps it; drawn here in a window of its own.
            page->resize(900, 760);
            page->show();
            // Clicks and screenshots need real geometry, so the page is handed out only once it
            // has been drawn.
            if (!widgetwaits::drawn(page)) {
                return nullptr;
            }
        }
        return page;
    }
    // Drops every route above the one named "/", then lets queued work run so that it does not
    // reach into the next case.
    void backToStart() {
        nav()->popUntil([](const QString &name) { return name == QLatin1String("/"); });
        widgetwaits::runQueued();
    }
    // The requests the server recorded for this token. A token that has sent no feedback has no
    // such entry, and the default empty array makes its count 0.
    ordered_json feedbacks() {
        const ordered_json seen = commontest::call(
            HttpMethod::get, QStringLiteral("test/auth/seen"), {{"token", m_token.toStdString()}});
        return seen.value("submitfeedback", ordered_json::array());
    }

private Q_SLOTS:
    void initTestCase() {
        // Started once and shared by the cases, which is why init and cleanup have to put the
        // shared state back.
        m_app = startApp();
        // Stands in for the system browser: the address is recorded and true reports it as opened,
        // so no browser starts during the run.
        BrowserOpener::setOpener([this](const QUrl &url) {
            m_opened << url.toString();
            return true;
        });
        // The suffix is joined without a separator, so the environment variable has to end with a
        // slash. Pages append their own path to this origin in the same way.
        PolicySite::setOrigin(qEnvironmentVariable("TANDIRO_TEST_SERVER") +
                              QStringLiteral("policy/"));
    }
    void init() {
        // QTest runs init before each data row as well as before each plain case, so each rating
        // or address starts from a fresh sign-in.
        m_token = signIn(QStringLiteral("settings-pages"));
        // The invitation page's QR code and its copy button are both checked against this value,
        // so it has to be stored before that page opens.
        PrefUtils::setreferralcode(QStringLiteral("ASHA2024"));
        // Whichever page loads the history first, it is this one.
        QVERIFY(businesstest::script(
            m_token, QStringLiteral("coin_history"),
            {.fixture = QStringLiteral("coins/coin_history_no_refer.json"), .times = 0}));
        // Without this, a page left on the panel stack by an earlier case could be taken for the
        // one a row has just opened.
        resetPanel();
        m_opened.clear();
        // Called for its effect: notices raised so far are thrown away, so that later checks see
        // those of the case alone.
        takeNotices();
    }
    void cleanup() { backToStart(); }

    // Ratings are sent with one decimal; an empty comment sends nothing; a double click
    // sends once, and the page goes after a refusal too.
    void feedback_data() {
        QTest::addColumn<qreal>("rating");
        QTest::addColumn<QString>("sent");
        // 0.5 is the rating the page starts with; for this row the test leaves the stars alone and
        // sends that value.
        QTest::newRow("untouched") << 0.5 << "0.5";
        QTest::newRow("three") << 3.0 << "3.0";
        QTest::newRow("four and a half") << 4.5 << "4.5";
    }
    void feedback() {
        QFETCH(qreal, rating);
        QFETCH(QString, sent);
        auto *page = openPage<FeedBackScreen>(QStringLiteral("FeedBack"));
        QVERIFY(page != nullptr);
        auto *stars = waitShown<StarRating>(page, QStringLiteral("FeedbackStars"));
        QVERIFY(stars != nullptr);
        // The arithmetic takes five equal stars. For 3.0 the tap lands at 2.75 / 5 = 0.55 of the
        // width, inside the right half of the third star (0.5 to 0.6); for 4.5 at 0.85, inside the
        // left half of the fifth (0.8 to 0.9). Aiming at the middle of a half keeps the cut to
        // whole pixels from moving the tap into a neighbour. Half steps are exact in floating
        // point, so the comparison with 0.5 is reliable.
        if (rating != 0.5) {
            // A tap at the middle of the right star half gives the rating.
            const qreal x = (rating - 0.25) / 5.0 * stars->width();
            QTest::mouseClick(stars, Qt::LeftButton, {}, QPoint(int(x), stars->height() / 3));
        }
        // The page and the star widget each report a rating, and both have to follow the tap.
        QCOMPARE(page->rating(), rating);
        // The stars show the tapped rating.
        QCOMPARE(stars->rating(), rating);
        QCOMPARE(stars->caption(), StarRating::captionFor(rating));
        // First submit with no comment typed: the notice is expected and the server has to have
        // recorded nothing. Had this click sent a request, the count of 1 at the end would fail
        // too.
        click(shown(page, QStringLiteral("FeedbackSubmit")));
        QVERIFY(takeNotices().contains(QStringLiteral("Please Enter Feedback")));
        QCOMPARE(feedbacks().size(), std::size_t(0));
        QTest::keyClicks(shown(page, QStringLiteral("FeedbackComment")),
                         QStringLiteral("Fast billing"));
        QWidget *submit = shown(page, QStringLiteral("FeedbackSubmit"));
        // The picture has one fixed file name, so it is taken for a single data row and not
        // overwritten by the others.
        if (rating == 0.5) {
            page->grab().save(QStringLiteral(TANDIRO_SETTINGS_SHOTS "/settings-feedback.png"));
        }
        // The second click lands while the first request runs.
        QTest::mouseClick(submit, Qt::LeftButton, {}, submit->rect().center());
        // Both clicks are sent directly, with no waiting in between, so the first request has no
        // chance to finish before the second click.
        QTest::mouseClick(submit, Qt::LeftButton, {}, submit->rect().center());
        // From here on the pointer is only compared and not followed, because the page may already
        // be gone once it leaves the stack.
        QVERIFY(QTest::qWaitFor([&] { return topPanelScreen() != page; }, 3000));
        const ordered_json seen = feedbacks();
        QCOMPARE(seen.size(), std::size_t(1));
        // The rate is compared as text, since "3.0" and "3" would be equal as numbers.
        QCOMPARE(commontest::text(seen[0]["rate"]), sent);
        QCOMPARE(commontest::text(seen[0]["description"]), QStringLiteral("Fast billing"));
    }
    void feedbackRefusedStillCloses() {
        // Makes the server refuse the next feedback of this token. The default of false stops the
        // case if the script itself was not accepted.
        QVERIFY(commontest::call(HttpMethod::post, QStringLiteral("test/auth/script"),
                                 {{"token", m_token.toStdString()},
                                  {"route", "submitfeedback"},
                                  {"body", {{"status", false}, {"msg", "Not now"}}}})
                    .value("status", false));
        auto *page = openPage<FeedBackScreen>(QStringLiteral("FeedBack"));
        QVERIFY(page != nullptr);
        // Two blanks are enough to pass the check for an empty comment, so the request goes out
        // and meets the refusal.
        QTest::keyClicks(shown(page, QStringLiteral("FeedbackComment")), QStringLiteral("  "));
        click(shown(page, QStringLiteral("FeedbackSubmit")));
        QVERIFY(QTest::qWaitFor([&] { return topPanelScreen() != page; }, 3000));
        // The text of the notice is the msg scripted above, passed on from the server's answer.
        QVERIFY(takeNotices().contains(QStringLiteral("Not now")));
        QCOMPARE(feedbacks().size(), std::size_t(1));  // blanks are a comment
    }

    // The rows stand on both sides of the first separator, 999 and 1,000, and add a number with
    // two. The values are wrapped in qint64 because QTest wants the streamed type to match the
    // column's type exactly.
    void points_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1,000";
        QTest::newRow("1234567") << qint64(1234567) << "1,234,567";
    }
    void points() {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(ShareandInvite::groupedPoints(value), text);
    }

    // Without refer_coin_Balance a friend brings 10; the QR holds the code, copy puts it
    // on the clipboard; the history marks type 1 a credit, type 2 a debit.
    void invitations() {
        QVERIFY(businesstest::script(
            m_token, QStringLiteral("coin_history"),
            {.fixture = QStringLiteral("coins/coin_history_no_refer.json"), .times = 0}));
        // The tab preloads the balance; the page finds it held.
        auto *page = openPage<ShareandInvite>(QStringLiteral("share"));
        QVERIFY(page != nullptr);
        // The balance arrives with the history, so the case waits for the provider to hold rows
        // before it reads the labels.
        QVERIFY(QTest::qWaitFor([&] { return !business()->coinHistoryList().isEmpty(); }, 3000));
        QVERIFY(waitShown<TextElement>(page, QStringLiteral("InviteBalance")) != nullptr);
        // The blank after the number is part of the label's text. The label is looked up anew on
        // each try, so one that is rebuilt meanwhile is still found.
        QTRY_COMPARE(shown<TextElement>(page, QStringLiteral("InviteBalance"))->text(),
                     QStringLiteral("1,234,567 "));
        // The fixture carries no reward of its own, so the banner and step 3 both have to show the
        // fallback of 10.
        QCOMPARE(shown<TextElement>(page, QStringLiteral("InviteBanner"))->text(),
                 QStringLiteral("Earn +10 PTS instantly for every friend who joins!"));
        QCOMPARE(shown<TextElement>(page, QStringLiteral("InviteStep:3"))->text(),
                 QStringLiteral("Boom! You receive +10 PTS instantly in your balance."));
        QCOMPARE(shown<TextElement>(page, QStringLiteral("InviteStep:2"))->text(),
                 QStringLiteral("They register and successfully activate their account."));
        QCOMPARE(decodeQrLabel(shown<QLabel>(page, QStringLiteral("InviteQr"))),
                 QStringLiteral("ASHA2024"));
        QCOMPARE(shown<QLabel>(page, QStringLiteral("InviteQr"))->pixmap().width(), 160);
        // Emptied first, so that a code left there earlier cannot make the next comparison pass.
        QGuiApplication::clipboard()->clear();
        click(shown(page, QStringLiteral("InviteCopy")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ASHA2024"));
        QVERIFY(takeNotices().contains(QStringLiteral("Referral code copied")));
        page->grab().save(QStringLiteral(TANDIRO_SETTINGS_SHOTS "/settings-invite.png"));

        // The count before the tab is switched; the comparison at the end shows whether the
        // history tab asked the server again.
        const std::size_t asked =
            businesstest::seen(m_token, QStringLiteral("coin_history")).size();
        click(shown(page, QStringLiteral("InviteTab:1")));
        QCOMPARE(page->selectedTab(), 1);
        QCOMPARE(page->tabAnimation()->duration(), 180);
        // The rows are read only after the tab animation has ended, when the selection has
        // settled.
        QTRY_COMPARE(page->tabAnimation()->state(), QAbstractAnimation::Stopped);
        QStringList amounts;
        QStringList kinds;
        // findChildren also returns the labels of hidden parts. isVisibleTo leaves out those
        // hidden below the page, whatever the state of the page's own window.
        for (auto *text :
             page->findChildren<TextElement *>(QStringLiteral("InviteHistoryAmount"))) {
            if (text->isVisibleTo(page)) {
                amounts << text->text();
            }
        }
        for (auto *text : page->findChildren<TextElement *>(QStringLiteral("InviteHistoryKind"))) {
            if (text->isVisibleTo(page)) {
                kinds << text->text();
            }
        }
        // Both lists come in the page's child order, so the entries pair up: +25 is the credit and
        // -40 the debit.
        QCOMPARE(amounts, (QStringList{"+25", "-40"}));
        QCOMPARE(kinds, (QStringList{"Credit", "Debit"}));
        page->grab().save(QStringLiteral(TANDIRO_SETTINGS_SHOTS "/settings-points.png"));
        // Rows held: the page did not ask again.
        QCOMPARE(businesstest::seen(m_token, QStringLiteral("coin_history")).size(), asked);

        // The reward rule by itself, without a page: a balance of 50 in the model gives 50, and no
        // model at all gives 10.
        std::optional<CoinHistoryListModel> withReward = CoinHistoryListModel{};
        withReward->refer_coin_Balance = 50;
        QCOMPARE(ShareandInvite::referralReward(withReward), qint64(50));
        QCOMPARE(ShareandInvite::referralReward(std::nullopt), qint64(10));
    }

    void ensureValidUrl_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("loads");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("http") << "http://x"
                              << "http://x";
        QTest::newRow("https") << "https://x"
                               << "https://x";
        QTest::newRow("no scheme") << "x.com/a"
                                   << "https://x.com/a";
        QTest::newRow("capital scheme") << "HTTPS://x"
                                        << "https://HTTPS://x";
    }
    void ensureValidUrl() {
        QFETCH(QString, address);
        QFETCH(QString, loads);
        QCOMPARE(WebViewPage::_ensureValidUrl(address), loads);
    }

    // "Open in Browser" hands web addresses over as given (a bare host gets https), and
    // refuses any other scheme without a word.
    void openInBrowser_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");  // empty: refused
        // Loopback addresses: the page loads what it is given, and nothing here may reach
        // another host.
        QTest::newRow("http") << "http://127.0.0.1:9/a?b=1"
                              << "http://127.0.0.1:9/a?b=1";
        QTest::newRow("https") << "https://127.0.0.1:9/terms"
                               << "https://127.0.0.1:9/terms";
        QTest::newRow("no scheme") << "127.0.0.1/a"
                                   << "https://127.0.0.1/a";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("custom scheme") << "tandiro-run:calc"
                                       << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
    }
    void openInBrowser() {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        // Made before the push so that the test keeps a typed pointer; the builder hands this page
        // over and ignores the parent it is offered.
        auto *page = new WebViewPage(address, QStringLiteral("Page"));
        nav()->pushPage(QStringLiteral("web"), [page](QWidget *) { return page; });
        QVERIFY(widgetwaits::laidOut(page));
        QMenu *menu = page->menu();
        // Exactly one entry is expected, which also makes index 0 valid below.
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Open in Browser"));
        // Triggering the action runs its handler without popping up the menu, so the result can be
        // compared on the next line.
        menu->actions()[0]->trigger();
        QCOMPARE(m_opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        QVERIFY(takeNotices().isEmpty());
    }

    // A second page loaded in the view; the back control steps back through it before it
    // leaves the page.
    void webPageStepsBackThenLeaves() {
        auto *page = new WebViewPage(PolicySite::origin() + QStringLiteral("terms-and-condition"),
                                     QStringLiteral("Terms"));
        // The last back click may destroy the page. This pointer then turns null, where the plain
        // one would dangle.
        QPointer<WebViewPage> alive(page);
        nav()->pushPage(QStringLiteral("web"), [page](QWidget *) { return page; });
        QVERIFY(page->_controller() != nullptr);
        // The document's title tells which page has arrived, so it serves as the sign that a load
        // is through.
        QTRY_COMPARE_WITH_TIMEOUT(page->_controller()->title(),
                                  QStringLiteral("Terms and conditions"), 30000);
        QVERIFY(shown(page, QStringLiteral("WebViewContent")) != nullptr);
        // A second page in the view's history (a click into the page races its own loading
        // on a busy machine).
        page->_controller()->load(QUrl(PolicySite::origin() + QStringLiteral("refund-policy")));
        QTRY_COMPARE_WITH_TIMEOUT(page->_controller()->title(), QStringLiteral("Refund policy"),
                                  30000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(page, QStringLiteral("WebViewContent")) != nullptr, 30000);
        // The view has to know its earlier page before the click; otherwise the back control would
        // find no history and leave at once.
        QTRY_VERIFY(page->_controller()->canGoBack());
        click(shown(page, QStringLiteral("WebViewBack")));
        // Testing alive first makes a page that left too early fail the check instead of being
        // read after its deletion.
        QTRY_VERIFY_WITH_TIMEOUT(
            alive && alive->_controller()->title() == QLatin1String("Terms and conditions"), 30000);
        // Back at the first document there is no history left, which is the state in which the
        // next click has to leave the page.
        QTRY_VERIFY(alive && !alive->_controller()->canGoBack());
        click(shown(page, QStringLiteral("WebViewBack")));
        // A destroyed page and one that is merely hidden both count as having left.
        QTRY_VERIFY(alive.isNull() || !alive->isVisible());
    }

    // A page that cannot be reached says so, offers Retry and the browser.
    void webPageThatCannotLoad() {
        // A loopback address whose load is expected to fail, so the error panel appears without
        // another host being involved.
        const QString address = QStringLiteral("http://127.0.0.1:9/none");
        auto *page = new WebViewPage(address, QStringLiteral("Nowhere"));
        nav()->pushPage(QStringLiteral("web"), [page](QWidget *) { return page; });
        QVERIFY(page->_controller() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(shown(page, QStringLiteral("WebViewError")) != nullptr, 30000);
        QCOMPARE(shown<TextElement>(page, QStringLiteral("WebViewErrorText"))->text(),
                 QStringLiteral("This page could not be loaded"));
        shotWindow(*m_app, QStringLiteral("settings-web-failed"));
        click(shown(page, QStringLiteral("WebViewRetry")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(page, QStringLiteral("WebViewError")) != nullptr, 30000);
        // The search starts at the error panel, so it is the panel's own button that gets clicked
        // and not the menu entry.
        click(shown(page->findChild<QWidget *>(QStringLiteral("WebViewError")),
                    QStringLiteral("WebViewOpenInBrowser")));
        QCOMPARE(m_opened, QStringList{address});
    }

    // The four rows in order, each opening its page of the policy site under its name,
    // the page loaded from the test server.
    void policies() {
        auto *page = openPage<AccountPolicy>(QStringLiteral("policies"));
        QVERIFY(page != nullptr);
        // Keys find the row widgets, while names are what the panel stack calls the opened pages;
        // they are equal here but checked separately.
        const QStringList keys{"terms", "refund", "contactus", "aboutus"};
        const QStringList names{"terms", "refund", "contactus", "aboutus"};
        const QStringList titles{"Terms and conditions", "Refund policy", "Contact us", "About us"};
        QStringList shownKeys;
        for (const AccountPolicy::Row &row : AccountPolicy::rows()) {
            shownKeys << QString::fromLatin1(row.key);
        }
        // Compared before the loop, because the loop uses positions in keys as positions in
        // AccountPolicy::rows(). Equal lists guarantee that each index exists and means the same
        // row.
        QCOMPARE(shownKeys, keys);
        page->grab().save(QStringLiteral(TANDIRO_SETTINGS_SHOTS "/settings-policies.png"));
        for (int i = 0; i < keys.size(); ++i) {
            click(shown(page, QStringLiteral("PolicyRow:") + keys[i]));
            const auto top = panel()->current();
            QVERIFY(top.has_value());
            QCOMPARE(top->name, names[i]);
            auto *web = qobject_cast<WebViewPage *>(top->screen.data());
            QVERIFY(web != nullptr);
            // The address is the origin followed directly by the row's path, with the origin set
            // in initTestCase.
            QCOMPARE(web->address(),
                     PolicySite::origin() + QString::fromLatin1(AccountPolicy::rows()[i].path));
            // The first policy is loaded for real on the navigator; for the others the address is
            // enough and nothing is awaited.
            if (i == 0) {
                nav()->pushPage(QStringLiteral("web"), [web](QWidget *) { return web; });
                // The test server's page, inside the app.
                QVERIFY(web->_controller() != nullptr);
                QTRY_COMPARE_WITH_TIMEOUT(web->_controller()->title(),
                                          QStringLiteral("Terms and conditions"), 30000);
                // The progress bar may disappear a little after the title is known, hence the wait
                // before the picture is taken.
                QTRY_VERIFY(
                    !web->findChild<QWidget *>(QStringLiteral("WebViewProgress"))->isVisible());
                QVERIFY(shown(web, QStringLiteral("WebViewContent")) != nullptr);
                shotWindow(*m_app, QStringLiteral("settings-web"));
                click(shown(web, QStringLiteral("WebViewBack")));
                nav()->pop();
                widgetwaits::runQueued();
            } else {
                // Takes the policy page off again, so that the current entry after the next click
                // is the one that click pushed.
                panel()->pop();
                widgetwaits::runQueued();
            }
        }
    }
};

// The test class is defined in this source file, so its generated meta-object code has to be
// included here; without it the program does not link.
QTEST_MAIN(SettingsPagesTest)
#include "test_settings_pages.moc"

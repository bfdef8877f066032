/*
 * Runs CommonProvider against a scripted test server, a hand-driven host resolver and a recorder
 * of screens, and checks its health, support, theme, package and connectivity behaviour. An
 * administrator token is fetched once for the run; the provider and recorder are then rebuilt for
 * each test, after the server scopes in use have been reset. Server-backed tests script a reply,
 * make the call, wait for its completion, and then compare provider state with the requests the
 * server recorded. Most connectivity tests have no such wait: they answer the pending lookup by
 * hand and assert straight afterwards.
 */
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/connectivity/HostResolver.h"
#include "core/connectivity/NetworkChangeMonitor.h"
#include "core/connectivity/ProbeHost.h"
#include "core/container/AppGlobals.h"
#include "core/gateway/FormData.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/DarkTheme.h"
#include "core/theme/Lighttheme.h"
#include "models/rules/KeyReaders.h"
#include "shared/CommonTestSupport.h"
#include "shared/FakeResolver.h"
#include "state/CommonProvider.h"

using namespace commontest;
using Answer = FakeResolver::Answer;

namespace {

const QString kGlobal;  // the routes that carry no business id
const QString kTicketScope = QStringLiteral("801");

// A sign-in of the test server's administrator, whose token alone may read the server's
// health; the token, or an empty text.
QString adminSession() {
    FormData form;
    form.addField(QStringLiteral("mobile_no"), QStringLiteral("9800000001"));
    form.addField(QStringLiteral("otp"), QStringLiteral("123456"));
    // Shared with the reply handler, so a reply that lands after the wait below has given up still
    // writes to live memory. The optional separates "no reply yet" from "replied without a token":
    // the latter stores an empty text and ends the wait at once.
    auto token = std::make_shared<std::optional<QString>>();
    Api::formdatarequest(
        QStringLiteral("administrator sign-in"), nullptr, true, HttpMethod::post,
        ApiHandler([token](const ApiReply &reply) {
            const auto &results = rules::valueAt(reply.json, "results");
            *token = rules::scalarText(rules::valueAt(results, "token")).value_or(QString());
        }),
        form, QStringLiteral("auth/verifyotp"));
    // qWaitFor keeps the event loop running while it polls, which lets the handler fire. After 5
    // seconds without a reply the result is empty, and initTestCase fails on that.
    if (!QTest::qWaitFor([token] { return token->has_value(); }, 5000)) {
        return {};
    }
    return token->value_or(QString());
}

}  // namespace

// Qt Test calls initTestCase once, then init and cleanup around each test slot and each data row.
// State kept in these members is therefore per test, except for the directory, the token and
// m_screen.
class CommonSupportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CommonProvider> m_provider;
    std::unique_ptr<ScreenRecorder> m_screens;
    // Borrowed: the provider owns the resolver. It is null until useFakeResolver runs, and init
    // clears it again because the old resolver belonged to the previous provider.
    FakeResolver *m_resolver = nullptr;
    // Stands in for a screen as the context argument; the tests only pass its address and compare
    // it with what the recorder saw.
    QObject m_screen;
    QString m_health;  // the administrator's token

    void useFakeResolver() {
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty. Call
        // this before starting a connection check, since the tests answer lookups through
        // m_resolver.
        auto resolver = std::make_unique<FakeResolver>();
        m_resolver = resolver.get();
        m_provider->setHostResolver(std::move(resolver));
    }

    // One complete refresh: start it, wait for the completion, and check that it came exactly once
    // and took the loading flag down. A failed QVERIFY here returns from this helper only, so the
    // calling test carries on with its next line.
    void health() {
        Done done;
        m_provider->getserverhealth(nullptr, done.completion());
        QVERIFY(done.wait());
        QCOMPARE(done.calls, 1);
        QVERIFY(!m_provider->isHealthLoading());
    }

    // A request the caller wants run once online: counts its runs, answers `answer`.
    std::function<void(Completion<int>)> countedCall(int *runs, int answer) {
        // Captures the counter by pointer, so the caller's int must outlive the returned function.
        // It answers synchronously, which lets the tests check the result right after the lookup
        // is answered.
        return [runs, answer](Completion<int> done) {
            ++*runs;
            done(answer);
        };
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Preferences go to a file in the temporary directory, which QTemporaryDir removes when
        // the test object is destroyed. The store is initialised before setToken below is called.
        PrefStore::init(m_dir.filePath("preferences.json"));
        // The server's health is shown to its administrators only; its scripts and records
        // are kept per token.
        m_health = adminSession();
        QVERIFY(!m_health.isEmpty());
        PrefUtils::setToken(m_health);
    }

    // Clearing the three scopes lets tests count recorded requests from zero, as in the checks for
    // exactly one request. A new provider also brings back the starting state, such as a loading
    // flag that is up before any refresh.
    void init() {
        reset(kGlobal);
        reset(m_health);
        reset(kTicketScope);
        m_provider = std::make_unique<CommonProvider>();
        m_screens = std::make_unique<ScreenRecorder>();
        m_screens->attach(*m_provider);
        m_resolver = nullptr;
    }

    // The recorder goes first because it was attached to the provider, which must still exist
    // while the recorder is torn down.
    void cleanup() {
        m_screens.reset();
        m_provider.reset();
    }

    void serverHealthIsKeptOnlyForStatusOK() {
        // The flag is up before any request has been made, so "loading" here also means "never
        // loaded yet".
        QVERIFY(m_provider->isHealthLoading());
        QVERIFY(!m_provider->serverHealth());
        health();
        QVERIFY(m_provider->serverHealth());
        // A copy, not a reference: the loop below compares the provider's current figures with
        // this first answer, even if the provider has replaced its own object since.
        const ordered_json good = *m_provider->serverHealth();
        QCOMPARE(dump(good["database"]["latency_ms"]), dump(ordered_json(4)));

        // Each row pairs a body with an HTTP status. Neither is enough alone: three rows answer
        // 200 and are still not kept, while the 403 row is refused whatever its body says.
        const struct {
            const char *fixture;
            int status;
            const char *kind;
        } others[] = {{"common/server_health_lower.json", 200, "json"},
                      {"common/server_health_no_status.json", 200, "json"},
                      {"common/refused.json", 401, "json"},
                      // A refusal whose body reads like an answer is still a refusal.
                      {"common/server_health_newer.json", 403, "json"},
                      {"common/server_error.html", 500, "text"},
                      {"", 200, "empty"}};
        for (const auto &other : others) {
            QVERIFY(script(m_health, QStringLiteral("server/health"), other.fixture, other.status,
                           other.kind));
            health();
            // The rows run in sequence on one provider, so the first good answer has to survive
            // all six replies. The fixture name is the failure message and tells which row broke
            // it.
            QVERIFY2(m_provider->serverHealth() == good, other.fixture);
        }
        // Failed refreshes are silent: no snack or other screen was recorded for any of the
        // replies above.
        QVERIFY(m_screens->shown().empty());
    }

    // Two refreshes overlap (the timer's and a pull): only the newer one's reply counts,
    // whichever lands first, and the loading flag stays until that one is answered.
    void anOverlappedHealthReplyChangesNothing() {
        // Scripts a single answer for the health route and holds it back by the given delay. It
        // returns the server's own status, or false when the reply has none, so a script that was
        // not accepted fails the test at once.
        const auto delayed = [this](const char *fixture, int delay) {
            return call(HttpMethod::post, QStringLiteral("test/common/script"),
                        {{"scope", m_health.toStdString()},
                         {"route", "server/health"},
                         {"fixture", fixture},
                         {"times", 1},
                         {"delay", delay}})
                .value("status", false);
        };
        const auto uptime = [this] {
            return m_provider->serverHealth()
                       ? dump((*m_provider->serverHealth())["uptime_seconds"])
                       : QString();
        };
        // Polls the server's record until it holds exactly this many health requests. Waiting for
        // the older request to arrive before scripting the next answer keeps the two one-use
        // answers from going to the wrong requests.
        const auto arrived = [this](std::size_t count) {
            return QTest::qWaitFor(
                [this, count] {
                    return seen(m_health, QStringLiteral("server/health")).size() == count;
                },
                3000);
        };

        // The older request answers last.
        QVERIFY(delayed("common/server_health.json", 700));
        Done older;
        m_provider->getserverhealth(nullptr, older.completion());
        QVERIFY(arrived(1));
        QVERIFY(delayed("common/server_health_newer.json", 0));
        Done newer;
        m_provider->getserverhealth(nullptr, newer.completion());
        QVERIFY(newer.wait());
        QCOMPARE(uptime(), QStringLiteral("172800"));
        QVERIFY(!m_provider->isHealthLoading());
        // A superseded request still calls its completion, so its caller is not left waiting, but
        // the figures and the flag stay as the newer reply left them.
        QVERIFY(older.wait());
        QCOMPARE(uptime(), QStringLiteral("172800"));
        QVERIFY(!m_provider->isHealthLoading());

        // The older request answers first: nothing changes and the flag stays up. Its answer
        // waits long enough for the newer one to be sent on a busy machine.
        QVERIFY(delayed("common/server_health.json", 2000));
        Done first;
        m_provider->getserverhealth(nullptr, first.completion());
        // The count runs on from the first half: two requests were recorded there, so the third is
        // the older one of this pair.
        QVERIFY(arrived(3));
        // Twice the older answer's delay, and the request is sent later too. That leaves a clear
        // gap between the two replies in which the flag can be seen still up.
        QVERIFY(delayed("common/server_health_lower.json", 4000));
        Done second;
        m_provider->getserverhealth(nullptr, second.completion());
        QVERIFY(first.wait());
        QCOMPARE(uptime(), QStringLiteral("172800"));
        QVERIFY(m_provider->isHealthLoading());
        QVERIFY(second.wait());
        // The newer reply was not "OK": the figures stay, the flag comes down.
        QCOMPARE(uptime(), QStringLiteral("172800"));
        QVERIFY(!m_provider->isHealthLoading());
    }

    void topicsAreAskedForWithTheTextsOfTheMoment() {
        m_provider->setSubjectController(QStringLiteral("Review"));
        m_provider->setDescriptionController(QStringLiteral("first"));
        Done done;
        // Created after the opening setters, so only later signals count. The text typed at the
        // next step adds none: the count is 1 when the reply is in, and that one comes from the
        // topic list.
        QSignalSpy changes(m_provider.get(), &CommonProvider::changed);
        m_provider->SupportTopicList(nullptr, done.completion());
        // Changed while the request is under way. The recorded query below still says "first", so
        // the texts are read when the call is made, not when the reply arrives.
        m_provider->setDescriptionController(QStringLiteral("typed later"));
        QVERIFY(done.wait());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(m_provider->topics().size(), 2);
        QCOMPARE(m_provider->topics()[1].subject, QStringLiteral("Account suspended"));
        QVERIFY(m_provider->supportTopicModel());

        const ordered_json requests = seen(kGlobal, QStringLiteral("support/topics"));
        QCOMPARE(requests.size(), 1u);
        QCOMPARE(dump(requests[0]["query"]),
                 dump((ordered_json{{"description", "first"}, {"subject", "Review"}})));

        // A refusal keeps the topics and still notifies.
        QVERIFY(script(kGlobal, QStringLiteral("support/topics"),
                       QStringLiteral("common/refused.json")));
        Done again;
        m_provider->SupportTopicList(nullptr, again.completion());
        QVERIFY(again.wait());
        QCOMPARE(changes.count(), 2);
        QCOMPARE(m_provider->topics().size(), 2);
    }

    void aTicketIsSentAndItsFormClosed() {
        m_provider->setSubjectController(QStringLiteral("Account suspended"));
        m_provider->setDescriptionController(QStringLiteral("Please look again"));
        Done done;
        m_provider->SupportTicket(kTicketScope, &m_screen, QStringLiteral("2"), done.completion());
        // Checked before the event loop gets to run, so the flag must go up inside the call
        // itself, not on a later event.
        QVERIFY(m_provider->isTicketSending());
        QVERIFY(done.wait());
        QVERIFY(!m_provider->isTicketSending());
        QCOMPARE(m_screens->log(),
                 QStringList({"snack:Ticket submitted successfully", "support closed"}));
        // Entry 0 is the snack and entry 1 the closing of the form; the closing must be aimed at
        // the screen that sent the ticket.
        QCOMPARE(m_screens->shown()[1].context, &m_screen);
        const ordered_json requests = seen(kTicketScope, QStringLiteral("support/ticket"));
        QCOMPARE(requests.size(), 1u);
        // Compares the raw body, which pins the key order and the fact that business_id and topic
        // travel as strings, not numbers.
        QCOMPARE(text(requests[0]["raw"]),
                 QStringLiteral("{\"description\":\"Please look again\","
                                "\"subject\":\"Account suspended\",\"business_id\":\"801\","
                                "\"topic\":\"2\"}"));
    }

    void aRefusedTicketIsSilent() {
        QVERIFY(script(kTicketScope, QStringLiteral("support/ticket"),
                       QStringLiteral("common/refused.json"), 422));
        Done done;
        m_provider->SupportTicket(kTicketScope, &m_screen, QStringLiteral("1"), done.completion());
        QVERIFY(done.wait());
        QVERIFY(!m_provider->isTicketSending());
        // With a 422 there is neither a snack nor a closing, so the form stays open; the sending
        // flag still comes down.
        QVERIFY(m_screens->shown().empty());
    }

    void settersNotifyAndThemesShareOneRule() {
        QSignalSpy changes(m_provider.get(), &CommonProvider::changed);
        QCOMPARE(m_provider->appLocale(), QStringLiteral("en"));
        m_provider->setAppLocale(QStringLiteral("hi"));
        QCOMPARE(m_provider->appLocale(), QStringLiteral("hi"));
        QVERIFY(m_provider->currentTheme() == Lighttheme::lighttheme());
        m_provider->setCurrentTheme(DarkTheme::darktheme());
        m_provider->setIsmobileproabout(true);
        m_provider->setIsNameEditing(true);
        QVERIFY(m_provider->ismobileproname());
        m_provider->setSubjectController(QStringLiteral("quiet"));
        // Four signals: locale, theme, and the two editing flags. The subject setter after them
        // adds none, so typing in the form does not trigger a notification.
        QCOMPARE(changes.count(), 4);

        const ThemeData &dark = DarkTheme::darktheme();
        QCOMPARE(dark.brightness, ThemeData::Brightness::dark);
        QCOMPARE(dark.appBarTheme.elevation, 0.0);
        QCOMPARE(dark.appBarTheme.iconColor, QStringLiteral("#FFFFFF"));
        QVERIFY(dark.appBarTheme.titleTextStyle ==
                (ThemeTextStyle{QStringLiteral("Roboto"), 16, 600, QStringLiteral("#FFFFFF")}));
        QVERIFY(dark.systemOverlayStyle.lightStatusBarIcons);

        // Made once: a later primary colour does not reach a theme already made.
        const QString made = dark.systemOverlayStyle.statusBarColor;
        // The status bar colour was copied beforehand because dark is a reference; comparing
        // through it could miss a change made to the theme object itself.
        appPrimaryColor = QStringLiteral("#123456");
        QCOMPARE(DarkTheme::darktheme().systemOverlayStyle.statusBarColor, made);
    }

    void packageInformationComesFromTheApplication() {
        QCoreApplication::setApplicationName(QStringLiteral("Tandiro"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
        QSignalSpy changes(m_provider.get(), &CommonProvider::changed);
        Done done;
        m_provider->loadInfo(nullptr, done.completion());
        QVERIFY(done.wait());
        QVERIFY(m_provider->packageInfo() ==
                (PackageInfo{QStringLiteral("Tandiro"), QStringLiteral("1.4.2")}));
        // Loading the package information emits no change signal, so a caller has to rely on the
        // completion to know it is there.
        QCOMPARE(changes.count(), 0);
    }

    void everySubscriptionNotifiesOnANetworkChange() {
        NetworkChangeMonitor monitor;
        m_provider->setNetworkChangeMonitor(&monitor);
        QSignalSpy changes(m_provider.get(), &CommonProvider::changed);
        m_provider->listenForConnectivityChanges();
        monitor.report(4, 1);
        QCOMPARE(changes.count(), 1);
        monitor.report(4, 1);  // the same event again is dropped
        QCOMPARE(changes.count(), 1);
        // Subscriptions add up and are not merged. The first report gave one signal, the repeat
        // none, and the next report reaches two subscriptions: 1 + 0 + 2 = 3.
        m_provider->listenForConnectivityChanges();
        monitor.report(1, 0);
        QCOMPARE(changes.count(), 3);
    }

    // Uses the provider's own resolver instead of the fake one, so the answer comes through the
    // event loop and has to be waited for.
    void theConnectionCheckResolvesTheProbeHost() {
        QCOMPARE(ProbeHost::name(), QStringLiteral("localhost"));
        Outcome<bool> online;
        m_provider->CheckUserConnection(nullptr, online.completion());
        QVERIFY(online.wait());
        QCOMPARE(online.value, true);
    }

    // The enum value travels as a plain int column and is cast back in the test. Of the four
    // answers only a real address counts as online; a lookup that succeeds without a usable
    // address is offline.
    void theConnectionCheckReadsTheAnswer_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("online");
        QTest::newRow("address") << int(Answer::Address) << true;
        QTest::newRow("no address") << int(Answer::NoAddress) << false;
        QTest::newRow("null address") << int(Answer::NullAddress) << false;
        QTest::newRow("not found") << int(Answer::NotFound) << false;
    }

    void theConnectionCheckReadsTheAnswer() {
        QFETCH(int, answer);
        QFETCH(bool, online);
        useFakeResolver();
        Outcome<bool> result;
        m_provider->CheckUserConnection(nullptr, result.completion());
        // The lookup is already recorded when the call returns, and answerLast delivers the result
        // synchronously, so no wait is needed before checking it.
        QCOMPARE(m_resolver->lookups().size(), 1u);
        QCOMPARE(m_resolver->lookups()[0].name, QStringLiteral("localhost"));
        m_resolver->answerLast(Answer(answer));
        QCOMPARE(result.calls, 1);
        QCOMPARE(result.value, online);
    }

    void onlineTheCallRunsAtOnce() {
        useFakeResolver();
        int runs = 0;
        Outcome<std::optional<int>> result;
        m_provider->callApiWithInternetCheck<int>(&m_screen, countedCall(&runs, 7),
                                                  result.completion());
        m_resolver->answerLast(Answer::Address);
        QCOMPARE(runs, 1);
        QCOMPARE(result.calls, 1);
        QCOMPARE(*result.value, std::optional<int>(7));
        QVERIFY(m_screens->shown().empty());
    }

    // Follows one call through four lookups: the first fails and opens the sheet, the second fails
    // on a retry, the third succeeds on a retry and closes the sheet, and the fourth belongs to
    // the new attempt that finally runs the call.
    void aSuccessfulRetryDeliversItsResultToTheCaller() {
        useFakeResolver();
        int runs = 0;
        Outcome<std::optional<int>> result;
        m_provider->callApiWithInternetCheck<int>(&m_screen, countedCall(&runs, 7),
                                                  result.completion());
        m_resolver->answerLast(Answer::NotFound);
        QVERIFY(m_screens->sheetOpen());
        QCOMPARE(m_screens->shown()[0].context, &m_screen);
        QCOMPARE(result.calls, 0);  // waits for the sheet

        m_screens->retry();
        QCOMPARE(m_screens->loadingOpen(), 1);
        m_screens->retry();  // a second tap while the check runs starts nothing
        QCOMPARE(m_resolver->lookups().size(), 2u);
        m_resolver->answerLast(Answer::NotFound);
        QCOMPARE(m_screens->loadingOpen(), 0);
        QVERIFY(m_screens->sheetOpen());
        QCOMPARE(m_screens->snacks(), QStringList({"Still no internet connection"}));
        QCOMPARE(result.calls, 0);

        m_screens->retry();
        m_resolver->answerLast(Answer::Address);  // the retry's own check
        QVERIFY(!m_screens->sheetOpen());
        // A successful retry does not run the call directly. It starts the whole attempt again,
        // with a fresh lookup, so nothing has run until that one is answered too.
        QCOMPARE(runs, 0);
        m_resolver->answerLast(Answer::Address);  // the check of the new attempt
        QCOMPARE(runs, 1);
        QCOMPARE(result.calls, 1);
        QCOMPARE(*result.value, std::optional<int>(7));
        // "sheet" appears once although two checks failed: the failed retry keeps the open sheet
        // and adds only a snack. Each loading indicator is closed before the snack or the sheet's
        // closing follows.
        QCOMPARE(m_screens->log(), QStringList({"sheet", "loading", "loading closed",
                                                "snack:Still no internet connection", "loading",
                                                "loading closed", "sheet closed"}));
    }

    void closingTheSheetGivesNothing() {
        useFakeResolver();
        int runs = 0;
        Outcome<std::optional<int>> result;
        m_provider->callApiWithInternetCheck<int>(&m_screen, countedCall(&runs, 7),
                                                  result.completion());
        m_resolver->answerLast(Answer::NoAddress);
        m_screens->closeSheet();
        // Closing is a final answer: the completion gets an empty optional, which tells "not run"
        // apart from a result such as 7. The late retry below must not start a second lookup.
        QCOMPARE(result.calls, 1);
        QCOMPARE(*result.value, std::optional<int>());
        m_screens->retry();  // a late tap on a closed sheet
        QCOMPARE(m_resolver->lookups().size(), 1u);
        QCOMPARE(runs, 0);
    }

    void aSheetClosedDuringTheRetryCheckWins() {
        useFakeResolver();
        int runs = 0;
        Outcome<std::optional<int>> result;
        m_provider->callApiWithInternetCheck<int>(&m_screen, countedCall(&runs, 7),
                                                  result.completion());
        m_resolver->answerLast(Answer::NotFound);
        m_screens->retry();
        m_screens->closeSheet();
        // The check that was under way now reports online, but the caller already has its empty
        // result. The late answer may only take the loading indicator down: no second completion,
        // no run, and no third lookup.
        m_resolver->answerLast(Answer::Address);
        QCOMPARE(m_screens->loadingOpen(), 0);
        QCOMPARE(result.calls, 1);
        QCOMPARE(*result.value, std::optional<int>());
        QCOMPARE(runs, 0);
        QCOMPARE(m_resolver->lookups().size(), 2u);
    }

    void withoutScreensOfflineGivesNothingAtOnce() {
        // Replaces the recorder's screens with none. Without a sheet there is nothing for the user
        // to retry or close, so the empty result must come at once or the caller would wait for
        // ever.
        m_provider->setScreens({});
        useFakeResolver();
        int runs = 0;
        Outcome<std::optional<int>> result;
        m_provider->callApiWithInternetCheck<int>(nullptr, countedCall(&runs, 7),
                                                  result.completion());
        m_resolver->answerLast(Answer::NotFound);
        QCOMPARE(result.calls, 1);
        QCOMPARE(*result.value, std::optional<int>());
    }
};

// Creates a QCoreApplication without a GUI; its event loop drives the waits above. The moc output
// is included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(CommonSupportTest)
#include "test_common_support.moc"

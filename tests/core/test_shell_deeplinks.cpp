/*
 * Checks which links count as chat links and how a DynamicLinkHandler passes their phone number
 * on. A fake platform channel plays the link source: it answers getInitialLink and later sends
 * onLink or onLinkError. The tests then compare what reached a recording lookup and the list of
 * toasts. That list is shared by the test functions and filled by the presenter set in
 * initTestCase, so it is emptied before each of them.
 */
#include <QTest>

#include "core/base/Notices.h"
#include "core/deeplinks/ChatUserLookup.h"
#include "core/deeplinks/DynamicLinkHandler.h"
#include "engine/ChannelNames.h"
#include "shared/FakePlatformChannel.h"

using engine::Json;

namespace {

// Both lists grow in call order, so contexts[i] belongs to phones[i]. The pointers are kept for
// comparison only and are not owned.
struct RecordedLookup final : ChatUserLookup {
    void checkUserExist(QObject *context, const QString &phone) override {
        contexts.append(context);
        phones.append(phone);
    }
    QList<QObject *> contexts;
    QStringList phones;
};

}  // namespace

class ShellDeepLinksTest : public QObject {
    Q_OBJECT

private:
    QStringList m_toasts;

private Q_SLOTS:
    void initTestCase() {
        // Set once for the whole run. The lambda captures this, so the test object must outlive
        // the last notice.
        setNoticePresenter([this](const Notice &notice) { m_toasts.append(notice.text); });
    }
    // Qt runs this before each data row too, so the toast counts below start from zero.
    void init() { m_toasts.clear(); }

    void recognisesChatLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("phone");  // empty: not a chat link
        QTest::newRow("https chat") << "https://tandiro.example/chat?phone=9876543210"
                                    << "9876543210";
        // For http and https the first path segment decides and the host is free: /chat/x matches,
        // while /chats and a host named chat do not.
        QTest::newRow("http, more segments") << "http://h/chat/x?phone=12"
                                             << "12";
        QTest::newRow("https, empty path") << "https://tandiro.example?phone=98"
                                           << "";
        QTest::newRow("https, host chat") << "https://chat/?phone=98"
                                          << "";
        QTest::newRow("https, other segment") << "https://h/chats?phone=98"
                                              << "";
        QTest::newRow("https, no phone") << "https://h/chat"
                                         << "";
        QTest::newRow("custom scheme host") << "pellumo://chat?phone=98"
                                            << "98";
        QTest::newRow("custom, empty phone") << "pellumo://chat?phone="
                                             << "";
        // The number comes back percent-decoded: %2B turns into the leading plus.
        QTest::newRow("custom, encoded plus") << "pellumo://chat?phone=%2B919876543210"
                                              << "+919876543210";
        QTest::newRow("custom, path chat") << "pellumo://connect/chat?phone=98"
                                           << "";
        QTest::newRow("device link") << "pellumo://connect?qr=abc"
                                     << "";
        QTest::newRow("not a link") << "chat phone 98"
                                    << "";
    }

    void recognisesChatLinks() {
        QFETCH(QString, link);
        QFETCH(QString, phone);
        // Both no value and an empty string end up as the empty text here, so the rows do not tell
        // them apart.
        QCOMPARE(DynamicLinkHandler::chatPhone(QUrl(link)).value_or(QString()), phone);
    }

    void theStartLinkAndLaterLinksOpenTheChat() {
        engine::BinaryMessenger messenger;
        FakePlatformChannel source(&messenger, engine::channels::kDeepLinks);
        // Set before initialize, whose question for the start link gets this answer.
        source.answer("getInitialLink", "pellumo://chat?phone=9876543210");
        DynamicLinkHandler handler(&messenger);
        RecordedLookup lookup;
        QObject screen;
        handler.initialize(&lookup, &screen);
        QVERIFY(settles([&] { return lookup.phones.size() == 1; }));
        QCOMPARE(m_toasts, QStringList({"open chat 9876543210"}));
        QCOMPARE(lookup.contexts, QList<QObject *>({&screen}));

        // A later launch: matching links are handled like the start link, others ignored.
        QVERIFY(source.send("onLink", Json{{"link", "https://h/other?phone=1"}}).ok());
        // Had the /other link before it been handled, its number 1 would stand ahead of 5550001 in
        // the list. Both sends must return ok: an ignored link is still an answered call.
        QVERIFY(source.send("onLink", Json{{"link", "https://h/chat?phone=5550001"}}).ok());
        QCOMPARE(lookup.phones, QStringList({"9876543210", "5550001"}));
        QCOMPARE(m_toasts.size(), 2);
        QCOMPARE(source.count("listen"), 1);
    }

    // Started again (a second splash), the handler takes the new provider and context
    // but handles each later link once.
    void aSecondInitializeDoesNotHandleLinksTwice() {
        engine::BinaryMessenger messenger;
        FakePlatformChannel source(&messenger, engine::channels::kDeepLinks);
        DynamicLinkHandler handler(&messenger);
        RecordedLookup first;
        RecordedLookup second;
        QObject screen;
        handler.initialize(&first, &screen);
        handler.initialize(&second, &screen);
        // Each initialize asks for the start link again, so two questions mean both starts are
        // through. No start link is set here, which leaves the link sent below as the source of
        // the one toast.
        QVERIFY(settles([&] { return source.count("getInitialLink") == 2; }));
        source.send("onLink", Json{{"link", "pellumo://chat?phone=42"}});
        QCOMPARE(second.phones, QStringList({"42"}));
        QVERIFY(first.phones.isEmpty());
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(source.count("listen"), 1);
    }

    void aFailingLinkSourceIsOnlyLogged() {
        engine::BinaryMessenger messenger;
        FakePlatformChannel source(&messenger, engine::channels::kDeepLinks);
        source.fail("getInitialLink");
        // Asking for the start link and subscribing both fail, yet an onLinkError sent afterwards
        // must still be answered with ok.
        source.fail("listen");
        DynamicLinkHandler handler(&messenger);
        RecordedLookup lookup;
        handler.initialize(&lookup, nullptr);
        QVERIFY(settles([&] { return source.count("getInitialLink") == 1; }));
        QVERIFY(source.send("onLinkError", Json{{"message", "unreadable hand-over"}}).ok());
        QTest::qWait(30);  // nothing is to be looked up or shown: a bounded look
        QVERIFY(lookup.phones.isEmpty());
        QVERIFY(m_toasts.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ShellDeepLinksTest)
#include "test_shell_deeplinks.moc"

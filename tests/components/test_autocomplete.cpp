/*
 * Types into an AutoCompleteField and checks when it searches, which answer it keeps and when its
 * list goes. Two clocks are at work: the field's pauses run on ManualTimers and move only with
 * advance(), while searches are real requests to a test server and are waited for with the QTRY
 * macros. search() joins the two, handing the server's names back to the field and counting the
 * replies. asks() reads from the server which keywords reached it. init() gives each test a new
 * window, timers and an emptied record.
 */
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "components/AutoCompleteField.h"
#include "components/ChoiceList.h"
#include "components/FieldEditor.h"
#include "components/TextEditingController.h"
#include "core/container/AppGlobals.h"
#include "core/gateway/Api.h"
#include "core/gateway/HttpClientFactory.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/ManualTimers.h"
#include "shared/ServerCall.h"

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

const QString kToken = QStringLiteral("tok-autocomplete");
// The same token as above, written for a query, with %20 for the blank. The test's own server
// calls carry this one and PrefUtils gets the other, so change both together.
const QString kAs = QStringLiteral("?as=Bearer%20tok-autocomplete");

QString origin() {
    return qEnvironmentVariable("TANDIRO_TEST_SERVER");
}

// Keywords in the order the server lists them. A reply that is not an object holding an array
// under "asks" gives an empty list.
QStringList asks() {
    const auto reply = callTestServer(origin(), "GET", "api/test/suggest/asks" + kAs);
    QStringList out;
    if (reply.is_object() && reply["asks"].is_array()) {
        for (const auto &keyword : reply["asks"]) {
            out << QString::fromStdString(keyword.get<std::string>());
        }
    }
    return out;
}

}  // namespace

class AutocompleteTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<ManualTimers> m_timers;
    std::unique_ptr<QWidget> m_window;
    // The controller and the field are children of m_window, so both pointers are good only from
    // init() to cleanup().
    TextEditingController *m_controller = nullptr;
    AutoCompleteField<QString> *m_field = nullptr;
    QStringList m_changes;
    QStringList m_selected;
    // Counts replies that have come in, not searches sent, and failed ones too.
    int m_searchesEnded = 0;

    // The product form's search: the server's names for the text.
    void search(const QString &text, Completion<AutoCompleteResult<QString>> done) {
        Api::request(QStringLiteral("Product_autocomplete Api"), HttpMethod::get,
                     ApiHandler([this, done](const ApiReply &reply) {
                         // Counted before the status is looked at, so a failed reply also ends a
                         // wait. done is called in this same handler, so a test that sees the new
                         // count knows the field has been given its answer.
                         ++m_searchesEnded;
                         if (!reply.isTrue("status")) {
                             // No list at all marks a failure; a search that matches nothing goes
                             // through the call below with an empty list.
                             done({std::nullopt, QStringLiteral("no reply")});
                             return;
                         }
                         QList<QString> names;
                         for (const auto &row : reply.json["data"]) {
                             names << QString::fromStdString(row["name"].get<std::string>());
                         }
                         done({names, {}});
                     }),
                     ordered_json{{"keyword", text.toStdString()}},
                     QStringLiteral("test/suggest/products"));
    }

    FieldEditor *editor() const { return m_field->field()->editor(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The store lives in the temporary folder, so the token written next does not end up in a
        // user's own preferences.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        // Keep this above the delay scripted in dropsALateReplyForAnOlderText(), or that reply
        // would be cut off instead of coming late.
        HttpClientFactory::jsonClient().setTransferTimeout(5s);
    }

    void init() {
        appIsDark = false;
        // The tests compare the whole list of keywords, so those asked by an earlier test must be
        // gone.
        callTestServer(origin(), "POST", "api/test/suggest/reset" + kAs, ordered_json::object());
        // New timers for each test, shared with the field: a pause left running by the last test
        // cannot fire in this one.
        m_timers = std::make_shared<ManualTimers>();
        m_window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(m_window.get());
        m_controller = new TextEditingController(QString(), m_window.get());
        m_changes.clear();
        m_selected.clear();
        m_searchesEnded = 0;
        // Designated initializers must follow the order in which the members are declared.
        m_field = new AutoCompleteField<QString>(
            {.label = "Product name",
             .controller = m_controller,
             .itemLabel = [](const QString &s) { return s; },
             .onSearch = [this](const QString &t,
                                Completion<AutoCompleteResult<QString>> done) { search(t, done); },
             .onSelected = [this](const QString &s) { m_selected << s; },
             .onChanged = [this](const QString &s) { m_changes << s; },
             .timers = m_timers},
            m_window.get());
        column->addWidget(m_field);
        column->addStretch(1);
        m_window->resize(400, 400);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        editor()->setFocus();
        // The blur test depends on this: clearFocus() does nothing on an editor that has no focus.
        QTRY_VERIFY(m_field->field()->hasFocusInside());
    }
    void cleanup() { m_window.reset(); }

    // One request, 400 ms after the last keystroke, with the text then in the field.
    void asksOnceAfterThePause() {
        QTest::keyClicks(editor(), "ri ");
        QVERIFY(!m_field->isSearching());  // two characters and a blank
        QTest::keyClicks(editor(), "c");
        // Searching is already reported during the pause, before a request is sent.
        QVERIFY(m_field->isSearching());
        QVERIFY(m_field->spinnerShown());
        // The "e" typed at 300 ms starts the pause again. Counted from the "c", it would have
        // ended at 400 ms; here nothing is asked at 300 + 399 = 699 ms, and the request goes at
        // 700 ms.
        m_timers->advance(300ms);
        QTest::keyClicks(editor(), "e");
        m_timers->advance(399ms);
        QCOMPARE(asks(), QStringList());
        m_timers->advance(1ms);
        QTRY_COMPARE(m_searchesEnded, 1);
        QCOMPARE(asks(), QStringList{"ri ce"});
        // Changes are reported at each keystroke without a pause, with the blank kept, even for
        // texts too short to search.
        QCOMPARE(m_changes, (QStringList{"r", "ri", "ri ", "ri c", "ri ce"}));
        QVERIFY(!m_field->isSearching());
        QCOMPARE(m_field->suggestions(), QList<QString>());  // nothing holds "ri ce"
    }

    // The answer for "basm" comes after the one for "basma": it is dropped.
    void dropsALateReplyForAnOlderText() {
        // Set before typing, so that the request for "basm" is still unanswered when "basma" is
        // sent.
        callTestServer(origin(), "POST", "api/test/suggest/script" + kAs,
                       {{"keyword", "basm"}, {"delay", 600}});
        QTest::keyClicks(editor(), "basm");
        m_timers->advance(400ms);
        QTest::keyClicks(editor(), "a");
        m_timers->advance(400ms);
        QTRY_COMPARE(m_searchesEnded, 1);  // "basma" first
        QCOMPARE(m_field->suggestions(), (QList<QString>{"Basmati Rice", "Basmati Rice 5kg"}));
        QVERIFY(m_field->isShowingSuggestions());
        QVERIFY(!m_field->isSearching());
        // Narrow the list by hand: a stale answer would bring both names back.
        m_field->setSuggestions({"Basmati Rice"});
        // Waits for the late reply to arrive; without this the last check could pass before there
        // was anything to drop.
        QTRY_COMPARE(m_searchesEnded, 2);
        QCOMPARE(asks(), (QStringList{"basm", "basma"}));
        QCOMPARE(m_field->suggestions(), QList<QString>{"Basmati Rice"});
    }

    void choosingWritesTheLabel() {
        // Three characters are just enough to search.
        QTest::keyClicks(editor(), "pan");
        m_timers->advance(400ms);
        QTRY_VERIFY(m_field->isShowingSuggestions());
        QVERIFY(m_field->suggestionPanel()->isVisible());
        auto *rows = m_field->suggestionRows();
        // rowRect() is used in the viewport's coordinates, so the click goes to the viewport and
        // not to the list. Row 1 is the second suggestion.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(1).center());
        QCOMPARE(m_selected, QStringList{"Paneer Tikka"});
        QCOMPARE(m_controller->text(), QStringLiteral("Paneer Tikka"));
        // "Paneer Tikka" has 6 + 1 + 5 = 12 characters, so the cursor stands at its end.
        QCOMPARE(editor()->textCursor().position(), 12);
        QVERIFY(!m_field->isShowingSuggestions());
        QVERIFY(!m_field->field()->hasFocusInside());
        // The close icon clears without reporting a change.
        const int changes = int(m_changes.size());
        QVERIFY(m_field->clearShown());
        m_field->clearText();
        QCOMPARE(m_controller->text(), QString());
        // Compared with the count taken after the choice, so it does not matter here whether
        // choosing reported a change.
        QCOMPARE(m_changes.size(), changes);
    }

    // Under three characters the list goes at once; a blur hides it 180 ms later.
    void hidesOnShortTextAndBlur() {
        QTest::keyClicks(editor(), "rice");
        m_timers->advance(400ms);
        QTRY_VERIFY(m_field->isShowingSuggestions());
        // The first backspace leaves "ric", still long enough; the second leaves "ri", and the
        // list must go with no timer moved.
        QTest::keyClick(editor(), Qt::Key_Backspace);
        QTest::keyClick(editor(), Qt::Key_Backspace);
        QVERIFY(!m_field->isShowingSuggestions());
        QVERIFY(!m_field->isSearching());
        // Makes the text "rice" again, to have a list open for the blur.
        QTest::keyClicks(editor(), "ce");
        m_timers->advance(400ms);
        QTRY_VERIFY(m_field->isShowingSuggestions());
        editor()->clearFocus();
        m_timers->advance(179ms);
        QVERIFY(m_field->isShowingSuggestions());
        m_timers->advance(1ms);
        QVERIFY(!m_field->isShowingSuggestions());
    }
};

QTEST_MAIN(AutocompleteTest)
#include "test_autocomplete.moc"

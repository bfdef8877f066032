/*
 * Drives the label setting screens through a real window and checks both what they show and which
 * requests they send. A typical test scripts the server's answers under one token, opens a screen
 * from the More menu or by pushing a page, clicks or types, and then reads the recorded requests
 * back under the same token. Requests and page changes finish later than the click that starts
 * them, so checks on them poll with the QTRY macros or waitFor. Answers have to be scripted before
 * the action that asks for them. Around each test, init and cleanup swap the window, clear the
 * stored working copy and install a hand-driven clock for the designer.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "LabelScreensTestSupport.h"
#include "labels/LabelCommands.h"
#include "shared/ManualTimers.h"

using namespace labelscreentest;
using namespace std::chrono_literals;

namespace {

// The key shared by prepare, the scripted answers and the recorded requests; with different
// values, a test would look for its requests in the wrong place.
const QString kToken = QStringLiteral("label-settings-test");
constexpr qint64 kBusiness = 7401;
const QString kDesigns = QStringLiteral("label_printers/label_printers_designs.json");
const QString kEmpty = QStringLiteral("label_printers/label_printers_empty.json");

bool scriptList(const QString &fixture, int times = 0) {
    return businesstest::script(kToken, QStringLiteral("label_printers"),
                                {.fixture = fixture, .times = times});
}

QList<QWidget *> tiles(QWidget *list) {
    return allShown<QWidget>(list, QStringLiteral("labelSettingTile"));
}

// Returns null when no tile matches. An invalid QVariant is a usable id here: it finds the tile
// whose setting was never given an id.
QWidget *tileOf(QWidget *list, const QVariant &id) {
    for (QWidget *tile : tiles(list)) {
        if (tile->property("settingId") == id) {
            return tile;
        }
    }
    return nullptr;
}

QString value(QWidget *detail, const QString &row) {
    auto *label = detail->findChild<QLabel *>(QStringLiteral("value:") + row);
    return label ? label->text() : QStringLiteral("<none>");
}

// JSON that parses but is refused by Setting::fromJson becomes a default Setting, so a caller that
// depends on the content has to check it, as detailRows does with the id.
Setting settingFrom(const char *json) {
    auto read = Setting::fromJson(ordered_json::parse(json));
    return read ? read.value() : Setting();
}

}  // namespace

class LabelSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owned per test: built in init and destroyed in cleanup, while the timers it may still use
    // are installed.
    std::unique_ptr<Window> m_window;
    // Time for the designer moves only by advance(), which lets workingCopyTiming stop exactly 1
    // ms before a deadline.
    ManualTimers m_timers;

    // The name dialog answered by typed keys.
    void answerName(const QString &name) {
        // Filled in by the lambda once the dialog is up and has its field. A QVERIFY that fails in
        // here leaves only this helper; the calling test records the failure but runs on.
        QLineEdit *field = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto *dialog = shown<_NameDialog>(m_window->nav());
                return dialog && (field = dialog->field());
            },
            3000));
        retype(field, name);
        click(waitShown<_NameDialog>(m_window->nav())->findChild<QPushButton *>("save"));
    }
    // Reports failure by returning null, because QVERIFY contains a plain return and so cannot be
    // used in a function that returns a value. Callers check the result.
    LabelDesignerScreen *openDesignerFromMore() {
        LabelPrinterListScreen *list = m_window->openFromMore();
        if (list == nullptr) {
            return nullptr;
        }
        auto *add = waitShown<QPushButton>(list, QStringLiteral("newSetting"));
        // mouseClick aims at the centre of the widget, so the button needs its final geometry
        // first.
        if (add == nullptr || !widgetwaits::laidOut(add)) {
            return nullptr;
        }
        QTest::mouseClick(add, Qt::LeftButton);
        auto *designer = m_window->waitFor<LabelDesignerScreen>();
        // The result of the wait is dropped on purpose: the designer is returned even if it has
        // not loaded after 3 seconds.
        if (designer) {
            (void)QTest::qWaitFor([designer] { return designer->_loaded; }, 3000);
        }
        return designer;
    }

private Q_SLOTS:
    // Runs once, before the first test. The preferences go to a temporary directory that is
    // removed together with this object.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        startApp(m_dir.filePath("preferences.json"));
    }
    // The order matters: the stored working copy is removed and the manual timers are installed
    // before a window exists, so no designer can restore the design of an earlier test or start on
    // real time.
    void init() {
        prepare(kToken, kBusiness);
        PrefStore::remove(QString::fromLatin1(LabelDesignerScreen::kWorkingCopyKey));
        LabelDesignerScreen::setTimersForTests(&m_timers);
        m_window = std::make_unique<Window>();
    }
    // The window goes first, so its screens are gone before the timers are taken away. The
    // navigation provider lives in the application container, outlasts the window and is therefore
    // reset by hand.
    void cleanup() {
        m_window.reset();
        LabelDesignerScreen::setTimersForTests(nullptr);
        appContainer().read(panelNavProvider)->reset();
    }

    // From the More menu: the tiles, "Set default" on the one that is not, the detail
    // screen of the default and the designer opened from it.
    void listDetailAndDesigner() {
        QVERIFY(scriptList(kDesigns));
        LabelPrinterListScreen *list = m_window->openFromMore();
        QVERIFY(list);
        // The fixture holds three kinds of setting: 31 is the default, 32 is saved but not the
        // default, and one has no id. The third can be neither opened nor made the default.
        QTRY_COMPARE(tiles(list).size(), 3);
        QCOMPARE(list->businessId, kBusiness);
        QVERIFY(tileOf(list, 31)->property("isDefault").toBool());
        QVERIFY(shown(tileOf(list, 31), "chevron"));
        QVERIFY(shown(tileOf(list, 32), "setDefault"));
        QWidget *unsaved = tileOf(list, QVariant());
        QVERIFY(shown(unsaved, "chevron") && !shown(unsaved, "setDefault"));
        m_window->shoot(QStringLiteral("label_list"));

        // A setting without an id opens nothing.
        click(unsaved);
        QTest::qWait(100);  // nothing is to open: a bounded look
        QVERIFY(!shown<LabelPrinterDetailScreen>(m_window->nav()));

        click(waitShown(tileOf(list, 32), "setDefault"));
        QTRY_COMPARE(businesstest::seen(kToken, "label_printers/default").size(), size_t(1));
        // The raw text is compared, not the parsed body, so an extra key or a business id sent as
        // a string would fail.
        const ordered_json patch = businesstest::seen(kToken, "label_printers/default")[0];
        QCOMPARE(commontest::text(patch["method"]), QStringLiteral("PATCH"));
        QCOMPARE(commontest::text(patch["raw"]), QStringLiteral("{\"business_id\":7401}"));
        // The tile is looked up again on each try and checked for null, since the list may replace
        // its tiles after the change. The two checks below prove that the mark moved and was not
        // merely added.
        QTRY_VERIFY(tileOf(list, 32) && tileOf(list, 32)->property("isDefault").toBool());
        QVERIFY(!tileOf(list, 31)->property("isDefault").toBool());
        QVERIFY(!tileOf(list, QVariant())->property("isDefault").toBool());

        // Scripted ahead of the click, because opening the detail screen starts the request.
        QVERIFY(businesstest::script(kToken, "label_printers/one",
                                     {.fixture = "label_printers/label_printer_designed.json"}));
        click(tileOf(list, 31));
        auto *detail = m_window->waitFor<LabelPrinterDetailScreen>();
        QVERIFY(detail);
        // Only this row is polled; once the loaded design is counted, the rows below are compared
        // directly.
        QTRY_COMPARE(value(detail, "Design elements"), QStringLiteral("3"));
        QCOMPARE(value(detail, "Label size"), QStringLiteral("50x25 mm"));
        QCOMPARE(value(detail, "Language"), QStringLiteral("TSPL (label)"));
        QCOMPARE(value(detail, "Gap"), QStringLiteral("2.0 mm"));
        QCOMPARE(value(detail, "Bulk lines"), QStringLiteral("3"));  // trailing line feed
        QCOMPARE(value(detail, "Updated"), QStringLiteral("01/05/2024, 03:30 PM"));
        m_window->shoot(QStringLiteral("label_detail"));

        click(detail->findChild<QPushButton *>("openInDesigner"));
        auto *designer = m_window->waitFor<LabelDesignerScreen>();
        QVERIFY(designer);
        QTRY_VERIFY(designer->_loaded);
        QCOMPARE(designer->_design.width, 50.0);
        QCOMPARE(designer->_design.elements.size(), 3);
        // The id carried over from the detail screen is what makes this an edit: the button reads
        // "Update" here, but "Save" for a new design in saveNewThenAgain.
        QCOMPARE(designer->_settingId, std::optional<qint64>(31));
        QCOMPARE(designer->findChild<QPushButton *>("saveSetting")->text(),
                 QStringLiteral("Update"));
        m_window->shoot(QStringLiteral("label_designer_opened"));
    }

    // Each row pairs a stored setting with the texts expected on the detail screen, written as
    // "row=value". The cases concentrate on absent or misshapen parts: a missing number shows as
    // "-", missing offsets as 0 and a missing copy count as 1.
    void detailRows_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("rows");  // "row=value"
        // The design is a string instead of an object here, which must count as 0 elements.
        QTest::newRow("no language, dpm 12, gap 2, no offsets")
            << QByteArray(R"({"id":5,"name":"A","size":"50x30","config":{"design":"x",)"
                          R"("printer":{"dpm":12,"gap":2}}})")
            << QStringList{"Design elements=0", "Language=TSPL (label)",  "DPI=300",
                           "Gap=2.0 mm",        "Offset (dots)=X 0, Y 0", "Copies=1",
                           "Darkness=-"};
        // Here the design is an object but its elements are a string, again 0 elements. Without a
        // size or gap the unit stays: "- mm".
        QTest::newRow("escpos, dpm 8, no gap")
            << QByteArray(R"({"id":5,"config":{"design":{"elements":"no"},)"
                          R"("printer":{"lang":"escpos","dpm":8,"rx":3,"ry":-2}}})")
            << QStringList{"Label size=- mm", "Design elements=0", "Language=ESC/POS (bill)",
                           "DPI=203",         "Gap=- mm",          "Offset (dots)=X 3, Y -2"};
        // The raw string keeps \n as a JSON escape, so the parser produces the line feeds.
        // "a\nb\nc\n" counts as 3 lines because the last feed opens no fourth one. The sample has
        // no code, so that row is present but empty.
        QTest::newRow("old design keys")
            << QByteArray(R"({"id":5,"config":{"design":{"width_mm":50,"elements":[{},{}]},)"
                          R"("sample":{"bulk":"a\nb\nc\n"}}})")
            << QStringList{"Design elements=2", "Bulk lines=3", "Code="};
    }
    // The rows of a handed setting whose load fails.
    void detailRows() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, rows);
        // The refusal leaves the handed setting as the only source for the expected rows.
        QVERIFY(businesstest::script(kToken, "label_printers/one",
                                     {.fixture = "business_state/label_refused.json"}));
        const Setting handed = settingFrom(json.constData());
        // Guards against a typo in the test data: an unreadable setting would come back from
        // settingFrom without an id.
        QVERIFY(handed.id);
        m_window->nav()->pushPage("detail", [handed](QWidget *parent) {
            return new LabelPrinterDetailScreen(5, kBusiness, handed, {}, parent);
        });
        auto *detail = m_window->waitFor<LabelPrinterDetailScreen>();
        QVERIFY(detail);
        QTRY_VERIFY(!labels()->singleLoading());
        for (const QString &row : rows) {
            const QStringList pair = row.split('=');
            QTRY_COMPARE_WITH_TIMEOUT(pair[0] + '=' + value(detail, pair[0]), row, 5000);
        }
    }

    // An empty business: the empty text, and "+ New setting" still opens the designer.
    void emptyBusiness() {
        QVERIFY(scriptList(kEmpty));
        LabelPrinterListScreen *list = m_window->openFromMore();
        QVERIFY(list);
        QTRY_VERIFY(shown(list, "emptyText"));
        m_window->shoot(QStringLiteral("label_list_empty"));
        // Still pullable: a wheel turned up at the top reads page 1 again.
        const size_t loads = businesstest::seen(kToken, "label_printers").size();
        QWidget *viewport = list->scrollArea()->viewport();
        const QPointF at = viewport->rect().center();
        // The position is needed both in viewport and in global coordinates. The empty point means
        // no pixel delta, and 120 is one notch of an ordinary wheel, positive for up.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        QTRY_COMPARE(businesstest::seen(kToken, "label_printers").size(), loads + 1);
        click(list->findChild<QPushButton *>("newSetting"));
        QVERIFY(m_window->waitFor<LabelDesignerScreen>());
    }

    // Two quick taps in the picker: only the first becomes the default and is returned.
    void pickerTakesTheFirstTap() {
        QVERIFY(scriptList(kDesigns));
        // The list is loaded directly through the store, since this test never opens the list
        // screen.
        commontest::Outcome<bool> loaded;
        labels()->getList(kBusiness, false, nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);
        // The delay of 300 ms keeps the first request unanswered while the second tap arrives;
        // with an instant answer the two taps might never overlap.
        QVERIFY(
            businesstest::script(kToken, "label_printers/default",
                                 {.fixture = "business_state/label_default.json", .delayMs = 300}));
        // Two levels of optional: the outer one tells whether the callback ran, the inner one
        // whether it was given a setting. Closing without a choice can thus be told from not
        // having closed yet.
        std::optional<std::optional<Setting>> chosen;
        LabelSettingPickerSheet::show(m_window->nav(), kBusiness,
                                      [&chosen](const std::optional<Setting> &s) { chosen = s; });
        auto *sheet = m_window->waitFor<LabelSettingPickerSheet>();
        QVERIFY(sheet);
        QTRY_COMPARE(allShown<QWidget>(sheet, "pickerRow").size(), 3);
        QCOMPARE(shown<QLabel>(allShown<QWidget>(sheet, "pickerRow")[1], "rowTitle")->text(),
                 QStringLiteral("Shelf 50x30"));
        m_window->shoot(QStringLiteral("label_picker"));
        click(allShown<QWidget>(sheet, "pickerRow")[1]);
        // This tap must have no effect. If it counted, there would be a second request, or the
        // returned id would not be 32.
        click(allShown<QWidget>(sheet, "pickerRow")[0]);
        QTRY_VERIFY_WITH_TIMEOUT(chosen.has_value(), 5000);
        QVERIFY(chosen->has_value());
        QCOMPARE((*chosen)->id, std::optional<qint64>(32));
        QTRY_COMPARE_WITH_TIMEOUT(businesstest::seen(kToken, "label_printers/default").size(),
                                  size_t(1), 5000);
        const ordered_json patches = businesstest::seen(kToken, "label_printers/default");
        QVERIFY(commontest::text(patches[0]["url"]).contains("/32/default"));
    }

    // Each row gives a starting state and a one-line summary of the designer expected from it. The
    // first row, with nothing stored and nothing handed over, shows the defaults that the other
    // rows deviate from.
    void designerState_data() {
        QTest::addColumn<QString>("workingCopy");  // empty: none stored
        QTest::addColumn<QByteArray>("setting");   // empty: a new design
        QTest::addColumn<QString>("preset");       // chosen after opening, empty: none
        QTest::addColumn<QString>("expected");
        const QString tpl0 =
            LabelDesign{75, 50, kTemplates().at(0).elements()}.toJson().dump().c_str();
        QTest::newRow("first start") << QString() << QByteArray() << QString()
                                     << "75x50 els 7 sel 0 tpl 0 code 123456789012 name Blue Pen "
                                        "gap 2 dark 8 preview 1001";
        // A partly usable working copy: the 40x30 design with its single line is taken over, but
        // "tpl" is a string, so tpl stays 0. The code "X9" that follows is not taken over either,
        // and the default 123456789012 remains.
        QTest::newRow("tpl a string")
            << R"({"design":{"W":40,"H":30,"elements":[{"type":"line","y":3}]},"tpl":"2",)"
               R"("code":"X9","dpm":12})"
            << QByteArray() << QString()
            << "40x30 els 1 sel 0 tpl 0 code 123456789012 name Blue Pen gap 2 dark 8 "
               "preview 1001";
        // The setting has a size but no design, so the label becomes 50x30 while the 7 default
        // elements stay. Template 40 is expected to end up as 16.
        QTest::newRow("no design, size 50x30")
            << QString() << QByteArray(R"({"id":8,"size":"50x30","config":{"template":40}})")
            << QString()
            << "50x30 els 7 sel 0 tpl 16 code 123456789012 name Blue Pen gap 2 dark 8 "
               "preview 1001";
        // Starts from the default 75x50, so widths shrink by 50/75 = 2/3 and heights by 25/50 =
        // 1/2.
        QTest::newRow("preset 50x25")
            << QString() << QByteArray() << QStringLiteral("50x25")
            << "50x25 els 7 sel 0 tpl 0 code 123456789012 name Blue Pen gap 2 dark 8 "
               "preview 1001";
        Q_UNUSED(tpl0);
    }
    // What the designer holds after opening, from the working copy and a setting.
    void designerState() {
        QFETCH(QString, workingCopy);
        QFETCH(QByteArray, setting);
        QFETCH(QString, preset);
        QFETCH(QString, expected);
        if (!workingCopy.isEmpty()) {
            // Stored before the page is pushed, because the designer reads it while opening.
            PrefStore::setString(QString::fromLatin1(LabelDesignerScreen::kWorkingCopyKey),
                                 workingCopy);
        }
        std::optional<Setting> opened;
        if (!setting.isEmpty()) {
            opened = settingFrom(setting.constData());
        }
        m_window->nav()->pushPage("designer", [opened](QWidget *parent) {
            return new LabelDesignerScreen(kBusiness, opened, {}, parent);
        });
        auto *designer = m_window->waitFor<LabelDesignerScreen>();
        QVERIFY(designer);
        QTRY_VERIFY(designer->_loaded);
        // A copy, so it keeps the old geometry after the preset has rescaled the design.
        const QList<LabelEl> before = designer->_design.elements;
        if (!preset.isEmpty()) {
            // Values away from the defaults. The expected text still says gap 2 and dark 8, so
            // this proves that choosing a preset puts both back.
            designer->_settings.darkness = 3;
            designer->_settings.gap = 5;
            auto *combo = designer->findChild<QComboBox *>("sizePreset");
            combo->setCurrentIndex(combo->findText(preset));
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user, so the signal is sent by hand.
            Q_EMIT combo->activated(combo->currentIndex());
            const QList<LabelEl> &after = designer->_design.elements;
            for (int i = 0; i < before.size(); ++i) {
                QCOMPARE(after[i].x, before[i].x * 2 / 3);
                QCOMPARE(after[i].w, before[i].w * 2 / 3);
                QCOMPARE(after[i].y, before[i].y / 2);
                // A line keeps its h when the label gets lower, while other elements are halved:
                // an h of 10 becomes 5, but stays 10 on a line.
                QCOMPARE(after[i].h, before[i].type == "line" ? before[i].h : before[i].h / 2);
                if (before[i].type == "text") {
                    // Text follows the height factor of 1/2, not the width factor of 2/3, so size
                    // 24 becomes 12.
                    QCOMPARE(after[i].size, before[i].size / 2);
                }
            }
        }
        if (!setting.isEmpty()) {
            // No design in the setting: the restored elements stay as they were.
            QCOMPARE(designer->_design.elements, kTemplates().at(0).elements());
            QCOMPARE(designer->findChild<QComboBox *>("readyLayout")->currentIndex(), 16);
        }
        const LabelDesignerScreen &d = *designer;
        // One string for the whole state makes a failing row show all its values at once. The
        // preview code comes from the first bulk item, which is why it reads 1001 and not the
        // sample code; value(0) also copes with an empty list.
        const QString got =
            LabelCommands::_n(d._design.width) + "x" + LabelCommands::_n(d._design.height) +
            " els " + QString::number(d._design.elements.size()) + " sel " +
            QString::number(d._sel) + " tpl " + QString::number(d._tpl) + " code " + d._sampleCode +
            " name " + d._sampleName + " gap " + LabelCommands::_n(d._settings.gap) + " dark " +
            QString::number(d._settings.darkness) + " preview " + d._items().value(0)["code"];
        QCOMPARE(got, expected);
        QVERIFY(!d._preview.isNull());
        // The preview is 8 pixels wide per unit of label width: 75 gives 600 and 50 gives 400.
        QCOMPARE(d._preview.width(), qRound(d._design.width * 8));
    }

    // The working copy is written 400 ms after the last render, and not at all when the
    // screen closes before.
    void workingCopyTiming() {
        // A page underneath, so that popping the designer has somewhere to return to.
        m_window->nav()->pushPage("base", [](QWidget *) { return new QWidget(); });
        m_window->nav()->pushPage("designer", [](QWidget *parent) {
            return new LabelDesignerScreen(kBusiness, std::nullopt, {}, parent);
        });
        auto *designer = m_window->waitFor<LabelDesignerScreen>();
        QVERIFY(designer);
        QTRY_VERIFY(designer->_loaded);
        // Lets the write caused by opening happen, which gives a known stored text to compare with
        // later.
        m_timers.advance(400ms);
        const std::optional<QString> first =
            PrefStore::getString(QString::fromLatin1(LabelDesignerScreen::kWorkingCopyKey));
        QVERIFY(first && first->startsWith("{\"design\":{\"W\":75.0"));
        click(designer->findChild<QPushButton *>("pill:+ Box"));
        // One millisecond short of the write that the added box has started, so the stored text
        // must still be the first one.
        m_timers.advance(399ms);
        QCOMPARE(PrefStore::getString(QString::fromLatin1(LabelDesignerScreen::kWorkingCopyKey)),
                 first);
        m_window->nav()->pop();
        QTRY_VERIFY(!shown<LabelDesignerScreen>(m_window->nav()));
        // Lets queued work, such as a deferred deletion of the popped screen, finish before time
        // moves on.
        widgetwaits::runQueued();
        // Brings the total to 399 + 10 = 409 ms, past the 400 ms deadline. A timer that survived
        // the screen would write the box now and change the stored text.
        m_timers.advance(10ms);
        QCOMPARE(PrefStore::getString(QString::fromLatin1(LabelDesignerScreen::kWorkingCopyKey)),
                 first);
    }

    // "+ New setting" → "Save" → "Counter 75x50": the payload as sent; a second "Save as
    // new" is no default; "Update" sends the stored name.
    void saveNewThenAgain() {
        // Answers are used up in the order they are scripted: two empty lists, then the list
        // holding the new setting. The count of 1 checked further down can therefore come only
        // from a read after those two.
        QVERIFY(scriptList(kEmpty, 2));
        QVERIFY(scriptList(QStringLiteral("label_printers/label_printers_created.json")));
        QVERIFY(businesstest::script(kToken, "label_printers/create",
                                     {.fixture = "label_printers/label_printer_created.json"}));
        QVERIFY(
            businesstest::script(kToken, "label_printers/create",
                                 {.fixture = "label_printers/label_printer_created_second.json"}));
        LabelDesignerScreen *designer = openDesignerFromMore();
        QVERIFY(designer);
        QCOMPARE(designer->findChild<QPushButton *>("saveSetting")->text(), QStringLiteral("Save"));
        click(designer->findChild<QPushButton *>("saveSetting"));
        QTRY_VERIFY(shown<_NameDialog>(m_window->nav()));
        QCOMPARE(shown<_NameDialog>(m_window->nav())->field()->text(),
                 QStringLiteral("Counter 75x50"));
        m_window->shoot(QStringLiteral("label_name_dialog"));
        answerName(QStringLiteral("Counter 75x50"));
        QTRY_COMPARE(businesstest::seen(kToken, "label_printers/create").size(), size_t(1));
        // Compared as raw text, so key order and number format count too, such as 2.0 for the gap
        // but 8 for the darkness. "is_default" is true because the list was read and found empty.
        const QString raw =
            commontest::text(businesstest::seen(kToken, "label_printers/create")[0]["raw"]);
        // The design is taken from the screen itself, so the literal below fixes everything around
        // it without repeating the elements.
        const QString design = QString::fromStdString(rules::dump(designer->_design.toJson()));
        QCOMPARE(raw,
                 "{\"business_id\":7401,\"name\":\"Counter 75x50\",\"size\":\"75x50\","
                 "\"is_default\":true,\"config\":{\"template\":0,\"printer\":{\"lang\":\"tspl\","
                 "\"dpm\":8,\"gap\":2.0,\"darkness\":8,\"rx\":0,\"ry\":0,\"invert\":false,"
                 "\"copies\":1},\"sample\":{\"code\":\"123456789012\",\"name\":\"Blue Pen\","
                 "\"price\":\"\u20B9 199\",\"extra\":\"MY SHOP\",\"bulk\":\"1001|Blue "
                 "Pen|\u20B910|MY SHOP\\n1002|Notebook|\u20B940|MY SHOP\"},\"design\":" +
                     design + "}}");
        // The title changes only after the answer to the create request, so it is polled before
        // the id is read.
        QTRY_COMPARE(designer->findChild<QLabel *>("saveTitle")->text(),
                     QStringLiteral("Setting: Counter 75x50"));
        QCOMPARE(designer->_settingId, std::optional<qint64>(41));
        QTRY_COMPARE(labels()->settings().size(), 1);  // the list read again
        m_window->shoot(QStringLiteral("label_designer_saved"));

        click(designer->findChild<QPushButton *>("saveAsNew"));
        QCOMPARE(shown<_NameDialog>(m_window->nav())
                     ? shown<_NameDialog>(m_window->nav())->field()->text()
                     : QString(),
                 QStringLiteral("Counter 75x50"));
        answerName(QStringLiteral("Counter copy"));
        QTRY_COMPARE(businesstest::seen(kToken, "label_printers/create").size(), size_t(2));
        // The business has a setting by now, so the second one must not claim to be the default.
        const ordered_json second = businesstest::seen(kToken, "label_printers/create")[1]["body"];
        QCOMPARE(commontest::dump(second["is_default"]), QStringLiteral("false"));
        QCOMPARE(commontest::text(second["name"]), QStringLiteral("Counter copy"));
        // The designer now follows the copy: the id moves from 41 to 42, and the update below must
        // go to 42.
        QTRY_COMPARE(designer->_settingId, std::optional<qint64>(42));

        // With an id present the same button updates directly: a PUT under the last saved name,
        // with no name dialog.
        click(designer->findChild<QPushButton *>("saveSetting"));
        QTRY_COMPARE(businesstest::seen(kToken, "label_printers/update").size(), size_t(1));
        const ordered_json put = businesstest::seen(kToken, "label_printers/update")[0];
        QCOMPARE(commontest::text(put["method"]), QStringLiteral("PUT"));
        QVERIFY(commontest::text(put["url"]).endsWith("/label_printers/42"));
        QCOMPARE(commontest::text(put["body"]["name"]), QStringLiteral("Counter copy"));
        QVERIFY(!shown<_NameDialog>(m_window->nav()));
    }

    // A failed list load makes no default; a cancelled name sends nothing.
    void failedLoadAndCancel() {
        // The first read finds an empty list and the next one is refused. Settings may then exist
        // that the app does not know of, which is why an empty list alone is not enough to make a
        // default.
        QVERIFY(scriptList(kEmpty, 1));
        QVERIFY(scriptList(QStringLiteral("business_state/label_refused.json"), 1));
        QVERIFY(businesstest::script(kToken, "label_printers/create",
                                     {.fixture = "label_printers/label_printer_created.json"}));
        LabelDesignerScreen *designer = openDesignerFromMore();
        QVERIFY(designer);
        // The refused read has to be over before saving, since its outcome decides "is_default".
        QTRY_VERIFY(!labels()->listLoading());
        click(designer->findChild<QPushButton *>("saveSetting"));
        QTRY_VERIFY(shown<_NameDialog>(m_window->nav()));
        click(waitShown<_NameDialog>(m_window->nav())->findChild<QPushButton *>("cancel"));
        QTRY_VERIFY(!shown<_NameDialog>(m_window->nav()));
        QTest::qWait(200);  // nothing is to be sent: a bounded look
        QCOMPARE(businesstest::seen(kToken, "label_printers/create").size(), size_t(0));

        // Saving again after the cancel must still work, and the single request counted below is
        // this one. Its "is_default" is false, against true in saveNewThenAgain, where no read
        // failed.
        click(designer->findChild<QPushButton *>("saveSetting"));
        answerName(QStringLiteral("Shelf"));
        QTRY_COMPARE(businesstest::seen(kToken, "label_printers/create").size(), size_t(1));
        QCOMPARE(commontest::dump(
                     businesstest::seen(kToken, "label_printers/create")[0]["body"]["is_default"]),
                 QStringLiteral("false"));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the generated moc source has to be included
// after it, or the test slots would not link.
QTEST_MAIN(LabelSettingsTest)
#include "test_label_settings.moc"

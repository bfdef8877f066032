/*
 * Drives the device rights editor through its real widgets against a test server whose replies are
 * scripted, and checks both what the page shows and what it posts. Setup stores a token, scripts
 * the catalogue and the rights reply under it, and shows one window whose Navigator all tests
 * share. A test opens a PermissionPage for a device, plays a short string of actions on it, then
 * compares a one-line text summary of the blocks. Edits live in the provider read from the app
 * container, so they can outlast a page, and the last test depends on that. Requests are read back
 * from the server by the same token.
 */
#include <QTest>
#include <QVBoxLayout>

#include "components/CustomToggleSwitch.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "devices/DevicesTestSupport.h"
#include "home/devices/DeviceScreens.h"
#include "home/devices/PermissionPage.h"
#include "linkeddevices/HomeProvider.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "ui/ChildbottomsheetConfirmation.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PlaceholderPage.h"

using namespace devicestest;

namespace {

// Scripted replies, resets and recorded requests are all keyed by this token, so it must be the
// one stored in PrefUtils before a page fetches anything.
const QString kRightsToken = QStringLiteral("rights-editor-test");

// Point of sale: 10, 8, 15 and 7, which no listed business's categories fit; reports: 40,
// 41; kitchen: only 60, which fits none either.
const ordered_json kRightsCatalogue = {
    {"status", true},
    {"message", "Modules"},
    {"data",
     {{{"id", 4},
       {"name", "Reports"},
       {"sort_order", 2},
       {"sub_modules",
        {{{"id", 40}, {"name", "Sales report"}}, {{"id", 41}, {"name", "Purchase report"}}}}},
      {{"id", 1},
       {"name", "Point of sale"},
       {"sort_order", 1},
       {"sub_modules",
        {{{"id", 10}, {"name", "New sale"}},
         {{"id", 8}, {"name", "Stock in"}},
         {{"id", 15}, {"name", "Ledger"}},
         {{"id", 7}, {"name", "Tables"}, {"sub_category_ids", "99"}}}}},
      {{"id", 6},
       {"name", "Kitchen"},
       {"sort_order", 3},
       {"sub_modules", {{{"id", 60}, {"name", "Kitchen display"}, {"sub_category_ids", "98"}}}}}}}};

// One sub-module's entry when it is on. The key order, status before allow, matters to the text
// comparison at the end of the save test.
const ordered_json kOn = {{"status", true}, {"allow", true}};

// 42: point of sale with 10 and 8; 57: point of sale with 10 and the hidden 7; 63: nothing.
ordered_json rightsReply() {
    // Status comes as the string "1" for on and the number 0 for off, so both forms have to be
    // understood. Business 63 is left out altogether, which is why its tab starts with each module
    // disabled.
    return {{"success", true},
            {"message", "Permission fetched"},
            {"data",
             {{"pos_sub_modules", ordered_json::object()},
              {"permission",
               {{{"business_id", 42},
                 {"module",
                  {{{"module_id", 1}, {"status", "1"}, {"permission", {{"10", kOn}, {"8", kOn}}}},
                   {{"module_id", 4}, {"status", 0}, {"permission", ordered_json::object()}}}}},
                {{"business_id", 57},
                 {"module",
                  {{{"module_id", 1},
                    {"status", "1"},
                    {"permission", {{"10", kOn}, {"7", kOn}}}}}}}}}}}};
}

bool scriptRights(const char *route, const ordered_json &body) {
    // The reply is stored for one route and served with HTTP 200, so a refused fetch is expressed
    // in the body, not in the status code. An answer that is no object, or has no status, counts
    // as failure.
    const ordered_json answer = commontest::call(
        HttpMethod::post, QStringLiteral("test/boot/script"),
        {{"token", kRightsToken.toStdString()}, {"route", route}, {"status", 200}, {"body", body}});
    return answer.is_object() && answer.value("status", false);
}

// Pass std::nullopt to leave the name unset; the system is then "windows", which the opening test
// expects in the name field.
LinkedDeviceDatum device(qint64 id, const std::optional<QString> &name) {
    LinkedDeviceDatum d;
    d.id = id;
    d.name = name;
    d.deviceos = QStringLiteral("windows");
    return d;
}

// The same provider instance the page edits, so a test can look at the rights behind the rows.
PermissionProvider *rights() {
    return appContainer().read(permissionProvider);
}

}  // namespace

// The test slots share the window, the Navigator and the provider, so each test opens its own page
// and sets the server state it relies on.
class RightsEditorTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    // Child of m_window, which deletes it; m_notices has no such parent and is deleted in
    // cleanupTestCase.
    Navigator *m_navigator = nullptr;
    NoticeLog *m_notices = nullptr;

    // Returns the page once it has reached the expected content and is laid out, or nullptr after
    // the wait runs out. Callers must check for nullptr before clicking on it.
    PermissionPage *openPage(const LinkedDeviceDatum &record,
                             PermissionPage::Content expected = PermissionPage::Content::editor) {
        // The predicate matches no route, so pages left by an earlier test are closed first. The
        // save test relies on this when it expects exactly two routes: the placeholder and the
        // page.
        m_navigator->popUntil([](const QString &) { return false; });
        m_navigator->pushPage(PermissionPage::pageName(), [record](QWidget *parent) {
            return new PermissionPage(record, parent);
        });
        auto *page = qobject_cast<PermissionPage *>(m_navigator->topRoute()->content());
        // The null check comes first because the cast gives nullptr when the top route holds some
        // other widget.
        const bool opened =
            QTest::qWaitFor([&] { return page != nullptr && page->content() == expected; }, 5000);
        return opened && widgetwaits::laidOut(page) ? page : nullptr;
    }

    // Runs "off M", "on M", "tick M S", "all M", "search TEXT", "tab N" on the page's rows.
    void act(PermissionPage *page, const QString &actions) {
        // Actions are separated by semicolons and trimmed, so "off 1; on 1" gives two, each split
        // at spaces into a verb and its arguments.
        for (const QString &action : actions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList words = action.trimmed().split(QLatin1Char(' '));
            if (words[0] == QLatin1String("search")) {
                // A bare "search" leaves no words after the verb, so the joined text is empty and
                // the filter is cleared.
                page->searchController()->setText(words.mid(1).join(QLatin1Char(' ')));
            } else if (words[0] == QLatin1String("tab")) {
                click(page->findChild<QWidget *>(QStringLiteral("BusinessChip:") + words[1]));
            } else if (words[0] == QLatin1String("off") || words[0] == QLatin1String("on")) {
                auto *toggle = page->findChild<CustomToggleSwitch *>(
                    QStringLiteral("ModuleSwitch:") + words[1]);
                // A failed check here leaves only this helper: the test is marked failed, the
                // remaining actions are skipped, and the caller still runs on.
                QVERIFY2(toggle != nullptr, qPrintable(action));
                // The switch must stand opposite to the wanted state, true before "off" and false
                // before "on"; otherwise the click would flip it the wrong way and the row would
                // test something else.
                QCOMPARE(toggle->currentValue(), words[0] == QLatin1String("off"));
                click(toggle);
            } else if (words[0] == QLatin1String("tick")) {
                // Rows are found by module and sub-module id, so "tick 1 10" looks for
                // SubModule:1:10. A tick toggles: it clears a sub-module that is already on.
                auto *row = page->findChild<QWidget *>(
                    QStringLiteral("SubModule:%1:%2").arg(words[1], words[2]));
                QVERIFY2(row != nullptr, qPrintable(action));
                click(row);
            } else if (words[0] == QLatin1String("all")) {
                auto *row = page->findChild<QWidget *>(QStringLiteral("SelectAll:") + words[1]);
                QVERIFY2(row != nullptr, qPrintable(action));
                click(row);
            }
            // A tap rebuilds the rows on a later turn.
            widgetwaits::runQueued();
        }
    }

    // "Point of sale: 2 of 3 allowed [10 8]" for each block shown, with the sub-module
    // rows it shows.
    static QString shown(const PermissionPage *page) {
        QStringList blocks;
        for (const PermissionPage::Section &section : page->sections()) {
            QStringList ids;
            // A collapsed block lists no ids even if its section holds some, so a disabled module
            // ends in "[]".
            for (const qint64 id : section.expanded() ? section.visible : QList<qint64>()) {
                ids << QString::number(id);
            }
            blocks << section.name + QStringLiteral(": ") + section.subtitle() +
                          QStringLiteral(" [") + ids.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
        return blocks.join(QStringLiteral(" | "));
    }

    // Looks only in the top route, so it gives nullptr both before the sheet opens and after it
    // has closed.
    QWidget *refusal() {
        NavRoute *top = m_navigator->topRoute();
        return top != nullptr
                   ? top->content()->findChild<QWidget *>(QStringLiteral("RightsRefusal"))
                   : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        PrefStore::init();
        PrefStore::clear();
        // Stored before any request goes out, so that the replies scripted below under this token
        // are the ones the page receives.
        PrefUtils::setToken(kRightsToken);
        businesstest::reset(kRightsToken);
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        bool translated = false;
        TranslationService::instance().initialize(QStringLiteral("en"), nullptr,
                                                  [&translated] { translated = true; });
        // Later checks compare English texts, so no page may be built until the translations have
        // arrived.
        QTRY_VERIFY(translated);
        QVERIFY(scriptRights("catalogue", kRightsCatalogue));
        QVERIFY(scriptRights("permission", rightsReply()));
        installDeviceScreens();
        m_notices = new NoticeLog();

        m_window.resize(1000, 900);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // A plain bottom route for the editor to sit on; with the editor open the count is 2, and
        // a sheet on top raises it.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("LinkedDevices"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    // Runs before each test and each data row, and restores the good reply after a test that
    // scripted a failing one.
    void init() { QVERIFY(scriptRights("permission", rightsReply())); }

    void cleanupTestCase() {
        delete m_notices;
        businesstest::reset(kRightsToken);
        commontest::call(HttpMethod::post, QStringLiteral("test/boot/reset"),
                         {{"token", kRightsToken.toStdString()}});
    }

    void theEditorOpensOnTheDevice() {
        PermissionPage *page = openPage(device(5, std::nullopt));
        QVERIFY(page != nullptr);
        // No name: the system stands in for it.
        QCOMPARE(page->nameController()->text(), QStringLiteral("windows"));
        // The chips' order gives the tab numbers used by the actions: tab 0 is business 42, tab 1
        // is 57 and tab 2 is 63.
        QCOMPARE(page->chipLabels(),
                 (QStringList{"Sharma General Store", "Sharma Sweets", "Sharma Bakery"}));
        // Tables (7) fits no business; kitchen shows its header only.
        QCOMPARE(shown(page), QStringLiteral("Point of sale: 2 of 3 allowed [10 8 15] | "
                                             "Reports: Disabled [] | Kitchen: Disabled []"));
        shoot(&m_window, QStringLiteral("rights-editor"));
        QCOMPARE(openPage(device(5, QStringLiteral("Till 2")))->nameController()->text(),
                 QStringLiteral("Till 2"));
    }

    void editing_data() {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("blocks");
        // Each row starts from a freshly opened page on the first business, where 10 and 8 are on
        // and 15 is off.
        QTest::newRow("module off clears what the business may use")
            << "off 1"
            << "Point of sale: Disabled [] | Reports: Disabled [] | Kitchen: Disabled []";
        // Switching off forgets the earlier ticks, so switching on again gives 0 of 3 and not the
        // former 2 of 3.
        QTest::newRow("on again: none selected") << "off 1; on 1"
                                                 << "Point of sale: 0 of 3 allowed [10 8 15] | "
                                                    "Reports: Disabled [] | Kitchen: Disabled []";
        QTest::newRow("the last sub-module off turns the module off")
            << "tick 1 10; tick 1 8"
            << "Point of sale: Disabled [] | Reports: Disabled [] | Kitchen: Disabled []";
        // Business 57 has 10 and the hidden 7 on. Unticking 10 leaves 7, so the module stays
        // enabled, yet the count reads 0 of 3 because 7 is not among the counted ones.
        QTest::newRow("unless a hidden one is on") << "tab 1; tick 1 10"
                                                   << "Point of sale: 0 of 3 allowed [10 8 15] | "
                                                      "Reports: Disabled [] | Kitchen: Disabled []";
        // The module is switched on first because a disabled block shows no rows to tick; 41 alone
        // then gives 1 of 2.
        QTest::newRow("a sub-module switches its module on")
            << "tab 2; on 4; tick 4 41"
            << "Point of sale: Disabled [] | Reports: 1 of 2 allowed [40 41] | "
               "Kitchen: Disabled []";
        // Matching ignores case, and modules without a match drop out of the list, header
        // included.
        QTest::newRow("a module name shows all its sub-modules")
            << "search point"
            << "Point of sale: 2 of 3 allowed [10 8 15]";
        // "led" matches only Ledger (15). The subtitle still counts the whole module, so 2 of 3
        // stands above a single row that is itself off.
        QTest::newRow("sub-module names show just those") << "search led"
                                                          << "Point of sale: 2 of 3 allowed [15]";
        // "stock" leaves only Stock in (8) on show, so select all turns on just that one. Clearing
        // the search reveals 10 and 15 still off: 1 of 3.
        QTest::newRow("select all under a search changes only the shown")
            << "tab 2; on 1; search stock; all 1; search"
            << "Point of sale: 1 of 3 allowed [10 8 15] | "
               "Reports: Disabled [] | Kitchen: Disabled []";
        // The first click adds 15 to 10 and 8; with all three on, the second clears them, and the
        // emptied module goes off as it does after single ticks.
        QTest::newRow("select all twice unticks the shown")
            << "all 1; all 1"
            << "Point of sale: Disabled [] | Reports: Disabled [] | Kitchen: Disabled []";
    }
    void editing() {
        QFETCH(QString, actions);
        QFETCH(QString, blocks);
        PermissionPage *page = openPage(device(5, QStringLiteral("Till")));
        QVERIFY(page != nullptr);
        act(page, actions);
        QCOMPARE(shown(page), blocks);
    }

    // Nothing on: the first sheet; a module on without a sub-module: the second, naming
    // it; then the save, checked at the server.
    void savingRefusesThenPosts() {
        PermissionPage *page = openPage(device(5, QStringLiteral("Till")));
        QVERIFY(page != nullptr);
        // Clears the recorded requests after the page has loaded, so that any upsert seen later
        // comes from this test.
        businesstest::reset(kRightsToken);
        // Switches off point of sale for 42 and for 57; 63 had nothing, so no business has a
        // module left.
        act(page, "off 1; tab 1; off 1");
        click(page->saveButton());
        QVERIFY(QTest::qWaitFor([this] { return refusal() != nullptr; }, 5000));
        auto *sheet = static_cast<ChildbottomsheetConfirmation *>(refusal());
        QVERIFY(sheet->findChild<QWidget *>()->isVisible());
        QCOMPARE(static_cast<TextElement *>(sheet->messageWidget())->text(),
                 QStringLiteral("Select at least one module to continue"));
        shoot(&m_window, QStringLiteral("rights-editor-refusal"));
        click(sheet->findChild<QWidget *>(QStringLiteral("RefusalOk")));
        // Back to two routes means the sheet is gone; clicking earlier could land on a page that
        // is still covered.
        QVERIFY(QTest::qWaitFor([this] { return m_navigator->count() == 2; }, 5000));

        act(page, "tab 2; on 4");
        click(page->saveButton());
        QVERIFY(QTest::qWaitFor([this] { return refusal() != nullptr; }, 5000));
        QCOMPARE(static_cast<TextElement *>(
                     static_cast<ChildbottomsheetConfirmation *>(refusal())->messageWidget())
                     ->text(),
                 QStringLiteral("Select at least one sub-module of Reports"));
        m_navigator->topRoute()->close();
        QVERIFY(QTest::qWaitFor([this] { return m_navigator->count() == 2; }, 5000));
        // Neither refused save may have reached the server.
        QVERIFY(businesstest::seen(kRightsToken, QStringLiteral("permission/upsert")).empty());

        act(page, "tick 4 40");
        page->nameController()->setText(QStringLiteral("Counter 2"));
        // Copied before the click, so the posted body is compared with the rights as they stood
        // when saving began.
        const ordered_json edited = rights()->editableRights();
        click(page->saveButton());
        QVERIFY(QTest::qWaitFor(
            [] {
                return !businesstest::seen(kRightsToken, QStringLiteral("permission/upsert"))
                            .empty();
            },
            5000));
        const ordered_json body =
            businesstest::seen(kRightsToken, QStringLiteral("permission/upsert"))[0]["body"];
        QCOMPARE(commontest::dump(body["device_id"]), QStringLiteral("5"));
        QCOMPARE(commontest::dump(body["name"]), QStringLiteral("\"Counter 2\""));
        // Parsing both sides into the plain json type makes the order of object keys irrelevant,
        // while the order of businesses and modules still has to agree.
        QVERIFY(nlohmann::json::parse(body["permission"].dump()) ==
                nlohmann::json::parse(edited.dump()));
        // Index 2 is business 63 and index 1 is Reports, second by sort_order although the
        // catalogue lists it first. Only 40 appears; the unticked 41 is left out.
        QCOMPARE(commontest::dump(edited[2]["module"][1]["permission"]),
                 QStringLiteral(R"({"40":{"status":true,"allow":true}})"));
        // The editor stays open.
        QVERIFY(QTest::qWaitFor([this, page] { return m_navigator->topRoute()->content() == page; },
                                5000));
    }

    // What was read for one device is never shown, nor saved, for the next whose rights
    // did not come in.
    void aFailedFetchLeavesNothingToSave() {
        PermissionPage *first = openPage(device(5, QStringLiteral("Till")));
        QVERIFY(first != nullptr);
        // Leaves unsaved edits in the shared provider, so that there is something which could leak
        // into the next device's page.
        act(first, "tab 2; on 4; tick 4 40");
        QVERIFY(!rights()->editableRights().empty());

        // Scripted before the second page opens, since opening it is what triggers the fetch. The
        // reset that follows must leave this reply in place and only drop recorded requests.
        QVERIFY(scriptRights("permission", {{"success", false}, {"message", "Device not found"}}));
        businesstest::reset(kRightsToken);
        m_notices->clear();
        PermissionPage *second =
            openPage(device(9, QStringLiteral("Kiosk")), PermissionPage::Content::failed);
        QVERIFY(second != nullptr);
        QVERIFY(rights()->editableRights().empty());
        QVERIFY(!second->canSave());
        QVERIFY(!second->saveButton()->isVisible());
        QVERIFY(second->sections().isEmpty());
        QVERIFY(m_notices->texts().contains(QStringLiteral("Device not found")));
        // Called directly because the button is hidden: save itself must neither post nor raise a
        // refusal sheet when no rights were loaded.
        second->save();
        QTest::qWait(200);  // nothing is to be sent: a bounded look
        QVERIFY(businesstest::seen(kRightsToken, QStringLiteral("permission/upsert")).empty());
        QVERIFY(refusal() == nullptr);
        shoot(&m_window, QStringLiteral("rights-editor-failed"));
    }
};

// Supplies main with an application object and runs the private slots. The moc include below is
// needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(RightsEditorTest)
#include "test_rights_editor.moc"

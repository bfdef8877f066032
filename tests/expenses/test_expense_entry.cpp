/*
 * Clicks and types through adding, editing and refusing an expense entry, then compares both what
 * the widgets show and which request parts the test server recorded. One window, one token and one
 * book screen are set up in initTestCase and shared by the cases, which therefore run in order on
 * what the earlier ones left. The helpers find sheets through the navigator's top route. Replies,
 * pages and layouts arrive in later turns of the event loop, so steps wait for a visible result
 * before the next click.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "components/ChoiceList.h"
#include "components/TextElement.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/PictureAlbum.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "expenses/ExpenseBookOpener.h"
#include "expenses/rules/AttachmentItem.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/AddCategorySheet.h"
#include "expenses/screens/AttachmentPages.h"
#include "expenses/screens/AttachmentViewerSheet.h"
#include "expenses/screens/CategoryPickerSheet.h"
#include "expenses/screens/EntryAttachmentsSheet.h"
#include "expenses/screens/ExpensesDashboard.h"
#include "expenses/screens/NewEntrySheet.h"
#include "expenses/screens/ZoomablePicture.h"
#include "home/HomeRoutes.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/ExpensesTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;

// The entry sheet, its category picker and both attachment viewers, opened from the
// Income-Expenses screen's controls against the test server; today is 15 June 2025.
class ExpenseEntryTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    Navigator *m_navigator = nullptr;
    QString m_token;
    ExpensesDashboard *m_screen = nullptr;
    QTemporaryDir m_files;
    QString m_png;
    QString m_pdf;
    QStringList m_nextPick;  // what the desktop's file dialog answers next

    ExpensesProvider *book() { return appContainer().read(expensesProvider); }

    // Null when no route is open. Checks that a sheet has closed therefore accept either null or
    // other content.
    QWidget *topSheet() {
        NavRoute *route = m_navigator->topRoute();
        return route ? route->content() : nullptr;
    }
    // Looks up the top route again at each poll, because the sheet's route may be pushed only
    // after the click has returned. T is searched for below the route's content and must be
    // visible. After 15 seconds the result is null, even if a hidden T was found, so callers check
    // it before use.
    template <class T>
    T *waitForSheet() {
        T *found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                found = topSheet() ? topSheet()->findChild<T *>() : nullptr;
                return found != nullptr && found->isVisible();
            },
            15000);
        return shown ? found : nullptr;
    }
    void click(QWidget *root, const char *name) { expensestest::clickShown(root, name); }
    QList<QWidget *> visibleNamed(QWidget *root, const char *name) {
        QList<QWidget *> found;
        // Shown, not only meant to be: rows added to a shown page appear a turn later, and a
        // click before then lands on whatever is under them.
        for (QWidget *child : root->findChildren<QWidget *>(QString::fromLatin1(name))) {
            if (child->isVisible()) {
                found << child;
            }
        }
        return found;
    }
    // Finds a card by the label it shows, so 301 is looked up as "#ENTRY-301". Reloads rebuild the
    // cards: ask again after one instead of keeping the pointer.
    QWidget *card(qint64 id) {
        for (QWidget *card : visibleNamed(m_screen, "entryCard")) {
            auto *label = card->findChild<TextElement *>(QStringLiteral("entryId"));
            if (label && label->text() == QStringLiteral("#ENTRY-%1").arg(id)) {
                return card;
            }
        }
        return nullptr;
    }
    void shot(const QString &name) {
        QDir().mkpath(QStringLiteral(TANDIRO_EXPENSES_SHOTS));
        // The layout must have settled, or the picture would show widgets at old places.
        QVERIFY(widgetwaits::laidOut(&m_window));
        m_window.grab().save(QStringLiteral(TANDIRO_EXPENSES_SHOTS) + QLatin1Char('/') + name +
                             QStringLiteral(".png"));
    }
    void closeTop() {
        // The count is taken before closing, because the route may leave the navigator only later;
        // the wait below ends when it has dropped. With no route open there is nothing to wait
        // for.
        const int routes = m_navigator->count();
        if (NavRoute *route = m_navigator->topRoute()) {
            route->close();
            QTRY_VERIFY(m_navigator->count() < routes);
        }
        // Lets work queued by the closing run before the caller touches the sheet underneath.
        widgetwaits::runQueued();
    }

    // Chooses the payment account of that label from the field's dropped list.
    void chooseAccount(NewEntrySheet *sheet, const QString &label) {
        auto *trigger = sheet->findChild<AllDropdownTrigger *>(QStringLiteral("entryMethod"));
        QVERIFY(trigger != nullptr);
        // The accounts arrive from the server after the sheet is up; the list is dropped only once
        // there is something to choose.
        QVERIFY(QTest::qWaitFor(
            [] { return !appContainer().read(commonProvider)->paymentMethods().isEmpty(); },
            15000));
        QVERIFY(QTest::qWaitFor([trigger] { return trigger->isVisible(); }, 15000));
        QTest::mouseClick(trigger, Qt::LeftButton);
        // The rows do not exist until the field has dropped its list.
        QVERIFY(QTest::qWaitFor([trigger] { return trigger->inlineRows() != nullptr; }, 15000));
        ChoiceListView *rows = trigger->inlineRows();
        int row = -1;
        for (int i = 0; i < rows->choices()->shownCount(); ++i) {
            // The position among the shown rows is kept, as rowRect needs it; sourceRow turns it
            // into the row that label expects. If two rows had the same label, the last would be
            // chosen.
            if (rows->choices()->label(rows->choices()->sourceRow(i)) == label) {
                row = i;
            }
        }
        // Gathered for the failure message alone, which then reads like "Cash among ..." with the
        // labels that were there.
        QStringList labels;
        for (int i = 0; i < rows->choices()->shownCount(); ++i) {
            labels << rows->choices()->label(rows->choices()->sourceRow(i));
        }
        QVERIFY2(row >= 0, qPrintable(label + QStringLiteral(" among ") + labels.join(',')));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(row).center());
        // With no method selected yet the left side is an empty string, so the comparison goes on
        // waiting instead of reading an empty value.
        QTRY_COMPARE(
            sheet->selectedMethod() ? sheet->selectedMethod()->name.value_or(QString()) : QString(),
            label);
    }
    // Opens the picker from the Category field and taps the row of that name.
    void chooseCategory(NewEntrySheet *sheet, const QString &name) {
        click(sheet, "entryCategory");
        auto *picker = waitForSheet<CategoryPickerSheet>();
        QVERIFY(picker != nullptr);
        // The names may come after the picker is shown, so the row is looked for only once its
        // name is listed.
        QTRY_VERIFY(picker->rowNames().contains(name));
        for (QWidget *row : visibleNamed(picker, "categoryRow")) {
            if (row->property("name").toString() == name) {
                QTest::mouseClick(row, Qt::LeftButton);
            }
        }
        // The tap counts as done when the entry sheet itself shows the name.
        QTRY_COMPARE(sheet->categoryText(), name);
    }
    // Attach, then the picker sheet's File action; the dialog answers m_nextPick.
    void attach(NewEntrySheet *sheet, const QStringList &files) {
        m_nextPick = files;
        click(sheet, "entryAttach");
        auto *picker = waitForSheet<FilePickerBottomSheet>();
        // Closing may delete the picker. The guarded pointer turns null then, where a plain one
        // would dangle, and the wait below accepts a deleted picker as well as a hidden one.
        const QPointer<FilePickerBottomSheet> open(picker);
        click(picker, "PickerAction_file_copy");
        QTRY_VERIFY(!open || !open->isVisible());
        // One more round of queued work, so the picked files can reach the entry sheet before the
        // caller reads its rows.
        widgetwaits::runQueued();
    }
    NewEntrySheet *openNew() {
        QTest::mouseClick(m_screen->findChild<QWidget *>(QStringLiteral("addEntry")),
                          Qt::LeftButton);
        return waitForSheet<NewEntrySheet>();
    }
    QStringList newFileTexts(NewEntrySheet *sheet) {
        QStringList texts;
        for (QWidget *row : visibleNamed(sheet, "newFile")) {
            texts << row->property("text").toString();
        }
        return texts;
    }

private Q_SLOTS:
    void initTestCase() {
        PrefStore::init();
        // Clears what an earlier run stored. This has to come before the language and the token
        // are set, or it would wipe them too.
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        installNoticePresenter();
        bool english = false;
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        // The cases compare English messages, so nothing goes on until the language change has
        // completed.
        QVERIFY(QTest::qWaitFor([&english] { return english; }, 15000));
        registerAppScreens();
        connectSettingsProvider(appContainer());
        installHomeServices();
        // Takes the place of the desktop's dialog: it ignores the asked-for file types and answers
        // at once, within the call.
        FilePickerServices::current().pickFiles = [this](const QStringList &,
                                                         std::function<void(QStringList)> done) {
            done(m_nextPick);
        };
        // A fixed day makes the default date predictable: addAnEntry expects 2025-06-15 in its
        // request.
        book()->setClock([] { return QDate(2025, 6, 15); });
        QVERIFY(m_files.isValid());
        m_png = m_files.filePath(QStringLiteral("receipt.png"));
        m_pdf = m_files.filePath(QStringLiteral("bill.pdf"));
        const QString fixtures = qEnvironmentVariable("TANDIRO_FIXTURES");
        // QFile::copy refuses to overwrite, which holds here because the temporary folder is new
        // for each run.
        QVERIFY(QFile::copy(fixtures + QStringLiteral("/expenses/attachments/receipt.png"), m_png));
        QVERIFY(QFile::copy(fixtures + QStringLiteral("/expenses/attachments/bill.pdf"), m_pdf));

        // The server keeps scripts and recorded requests by token, so a fresh one for each run
        // keeps other runs out of the counts.
        m_token = QStringLiteral("entry-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(QStringLiteral("entry-device"));
        // Scripted before the window opens, so that the first request for categories already gets
        // this list.
        QVERIFY(expensestest::script(m_token, "payment/category/list",
                                     {.fixture = "expenses/categories_entry.json", .times = 0}));
        m_navigator = expensestest::openSignedInWindow(m_window, m_token);
        QVERIFY(m_navigator != nullptr);

        // In from the dashboard's "expense" action, as the operator comes.
        m_screen = expensestest::openBookFromDashboard(m_navigator);
        QVERIFY(m_screen != nullptr);
        // Entry 301 is the one editAnEntry opens; waiting for it here also shows that the first
        // list has loaded.
        QVERIFY(QTest::qWaitFor([this] { return card(301) != nullptr; }, 15000));
    }

    // A refusal a failed test scripted and never used would refuse the next save.
    void cleanup() { commontest::resetCountedFor("expenses", m_token); }

    // "+", an amount, Cash, a new category, two files, "Add New Entry".
    void addAnEntry() {
        // Made before the sheet opens, so that it records the messages of the whole case.
        commontest::ScreenRecorder shown;
        NewEntrySheet *sheet = openNew();
        QVERIFY(sheet != nullptr);
        // The sheet may take up to 78% of the window, the product cut to a whole pixel: a window
        // 805 high allows 627, from 627.9.
        QVERIFY(sheet->height() <= int(m_window.height() * 0.78));
        auto *amount = sheet->findChild<QLineEdit *>(QStringLiteral("entryAmount"));
        QTest::mouseClick(amount, Qt::LeftButton);
        // Typed key by key: the text reaches 250.50, and the last 5 would be a third decimal, so
        // it is cut and not rounded.
        QTest::keyClicks(amount, QStringLiteral("250.505"));
        QCOMPARE(amount->text(), QStringLiteral("250.50"));
        chooseAccount(sheet, QStringLiteral("Cash"));
        // Plain cash needs no reference number; refusals picks "Petty Cash" and sees the field
        // appear.
        QVERIFY(!sheet->referenceShown());

        // "Add New Category" saves Rent; it shows in the open picker, not chosen.
        click(sheet, "entryCategory");
        auto *picker = waitForSheet<CategoryPickerSheet>();
        QVERIFY(picker != nullptr);
        QTRY_COMPARE(picker->rowNames(), (QStringList{"fuel", "Misc"}));
        shot(QStringLiteral("category-picker"));
        click(picker, "addNewCategory");
        auto *add = waitForSheet<AddCategorySheet>();
        QVERIFY(add != nullptr);
        // Typed in lower case; the picker later lists it as "Rent".
        QTest::keyClicks(add->nameField(), QStringLiteral("rent"));
        click(add, "categorySubmit");
        // Comparing pointers shows that the same picker has come back to the top, not a new one.
        QTRY_VERIFY(topSheet() && topSheet()->findChild<CategoryPickerSheet *>() == picker);
        QTRY_COMPARE(picker->rowNames(), (QStringList{"fuel", "Misc", "Rent"}));
        QVERIFY(sheet->categoryText().isEmpty());
        // The macro evaluates the lambda afresh at each poll. A name in rowNames does not mean
        // that its row is on screen yet, and the click below needs the visible row.
        QTRY_VERIFY([&] {
            for (QWidget *row : visibleNamed(picker, "categoryRow")) {
                if (row->property("name").toString() == QStringLiteral("Rent")) {
                    return true;
                }
            }
            return false;
        }());
        for (QWidget *row : visibleNamed(picker, "categoryRow")) {
            if (row->property("name").toString() == QStringLiteral("Rent")) {
                QTest::mouseClick(row, Qt::LeftButton);
            }
        }
        QTRY_COMPARE(sheet->categoryText(), QStringLiteral("Rent"));
        // A category of no kind is offered for both; one with a parent never.
        QStringList income;
        // "1" asks for the income side: fuel and the new Rent are absent from it, while Misc is in
        // both lists.
        for (const ExpensesCategoryDatum &category : book()->categoriesFor(QStringLiteral("1"))) {
            income << category.name.value_or(QString());
        }
        QCOMPARE(income, (QStringList{"Salary", "Misc"}));

        attach(sheet, {m_png, m_pdf});
        attach(sheet, {m_png});  // the same picture again is listed once
        // Files are listed in the order they were picked; sizes under 1024 are shown in plain
        // bytes.
        QCOMPARE(newFileTexts(sheet), (QStringList{"receipt.png (360B)", "bill.pdf (218B)"}));
        shot(QStringLiteral("entry-filled"));

        QList<qint64> firstIds;
        // Notes the first id at each change, because the state between the save and the reload may
        // be over by the time the message is seen. An entry without an id is noted as 0.
        const QMetaObject::Connection watch =
            connect(book(), &ExpensesProvider::changed, this, [this, &firstIds] {
                if (!book()->entries().isEmpty()) {
                    firstIds << book()->entries().first().id.value_or(0);
                }
            });
        // Recorded requests add up over the cases, so the check is on the growth since this point.
        const int saves = int(expensestest::seen(m_token, "payment/upsert").size());
        click(sheet, "entrySubmit");
        QTRY_VERIFY(shown.snacks().contains(QStringLiteral("Entry added successfully")));
        // The lambda holds a reference to the local list; a change signalled after this function
        // returned would write to a dead object.
        disconnect(watch);
        const ordered_json sent = expensestest::seen(m_token, "payment/upsert");
        QCOMPARE(int(sent.size()), saves + 1);
        QStringList fields;
        QStringList files;
        for (const ordered_json &part : sent.back()["parts"]) {
            // A part with a file name is an upload, and any other is a plain form field; the two
            // are checked separately.
            if (part["filename"].is_string()) {
                files << commontest::text(part["name"]) + QLatin1Char('=') +
                             commontest::text(part["filename"]);
                QVERIFY(part["size"].get<int>() > 0);
            } else {
                fields << commontest::text(part["name"]) + QLatin1Char('=') +
                              commontest::text(part["value"]);
            }
        }
        // Order counts here. The amount keeps both decimals as text, the date is the fixed clock's
        // day, and an empty reference and remark are sent as empty fields rather than left out. Id
        // 901 belongs to the new category and 11 to Cash.
        QCOMPARE(fields, (QStringList{"reference_type=2", "bussiness_id=735",
                                      "income_expense_category_id=901", "total_amount=250.50",
                                      "payment_mode_id=11", "payment_date=2025-06-15",
                                      "utr=", "remark=", "transaction_type=debit"}));
        // Both uploads have the same part name, and the picture picked twice goes up once.
        QCOMPARE(files, (QStringList{"attachment=receipt.png", "attachment=bill.pdf"}));
        // The saved entry stood first before the reload replaced the list.
        QVERIFY(firstIds.contains(7001));
        QTRY_VERIFY(topSheet() == nullptr || !topSheet()->findChild<NewEntrySheet *>());
    }

    void editAnEntry() {
        // The last save's reload rebuilds the cards: click one of the new list.
        QTRY_VERIFY(!book()->isListLoading());
        widgetwaits::runQueued();
        QTRY_VERIFY(card(301) != nullptr);
        // The card is looked up again for each step, and its layout must be settled for the click
        // to land on its button.
        QVERIFY(widgetwaits::laidOut(card(301)));
        click(card(301), "entryEdit");
        NewEntrySheet *sheet = waitForSheet<NewEntrySheet>();
        QVERIFY(sheet != nullptr);
        // The entry's own date, day first, and not the clock's today; the request further down
        // carries it as 2025-05-08.
        QCOMPARE(sheet->dateText(), QStringLiteral("08-05-2025"));
        QCOMPARE(sheet->existingAttachments().size(), 2);
        // The stored payment method is matched after the sheet has opened, so the case waits for
        // it well before submitting.
        QTRY_VERIFY(sheet->methodResolved());
        attach(sheet, {m_pdf});
        // Adding a new file leaves the two stored ones in their own list.
        QCOMPARE(visibleNamed(sheet, "existingAttachment").size(), 2);
        auto *form = sheet->findChild<QScrollArea *>(QStringLiteral("entryForm"));
        // Scrolled to its end so that the picture takes in the lower part of the form.
        form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
        shot(QStringLiteral("edit-entry-files"));
        // The new file's eye opens the viewer on page 3, after the two stored ones.
        click(sheet, "newFileView");
        auto *viewer = waitForSheet<AttachmentViewerSheet>();
        QVERIFY(viewer != nullptr);
        // Stored and new files are paged together: two stored and one new make three, and the new
        // one is last.
        QCOMPARE(viewer->pages()->title()->text(), QStringLiteral("Attachments (3/3)"));
        auto *fallback = viewer->pages()->currentPage();
        QCOMPARE(fallback->property("message").toString(), QStringLiteral("Preview not available"));
        shot(QStringLiteral("viewer-pdf"));
        // The stored picture shows as a page; paging back goes by the arrows.
        click(viewer, "attachmentPrevious");
        click(viewer, "attachmentPrevious");
        // The index counts from 0 while the title counts from 1: page 3 is index 2, and two steps
        // back give 0.
        QCOMPARE(viewer->index(), 0);
        // The page is there before its picture has loaded, so both are awaited, with the current
        // page looked up at each poll.
        QTRY_VERIFY(viewer->pages()->currentPage()->findChild<ZoomablePicture *>() != nullptr &&
                    viewer->pages()->currentPage()->findChild<ZoomablePicture *>()->hasImage());
        auto *picture = viewer->pages()->currentPage()->findChild<ZoomablePicture *>();
        // A zoom beyond the limit is held at kMaxZoom rather than refused. It goes back to 1
        // before the screenshot.
        picture->setZoom(10);
        QCOMPARE(picture->zoom(), ZoomablePicture::kMaxZoom);
        picture->setZoom(1);
        shot(QStringLiteral("viewer-picture"));
        // The entry sheet lies under the viewer and can be clicked only once the viewer is gone.
        closeTop();

        const int saves = int(expensestest::seen(m_token, "payment/upsert").size());
        click(sheet, "entrySubmit");
        // Three files go up with the entry: slow on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(int(expensestest::seen(m_token, "payment/upsert").size()),
                                  saves + 1, 15000);
        QStringList fields;
        // The last recorded request is this edit; addAnEntry's came before it.
        const ordered_json edited = expensestest::seen(m_token, "payment/upsert");
        for (const ordered_json &part : edited.back()["parts"]) {
            if (!part["filename"].is_string()) {
                fields << commontest::text(part["name"]) + QLatin1Char('=') +
                              commontest::text(part["value"]);
            }
        }
        // The id marks the request as a change to entry 301, and the untouched date and reference
        // must go back to the server as they were.
        QVERIFY(fields.contains(QStringLiteral("id=301")));
        QVERIFY(fields.contains(QStringLiteral("payment_date=2025-05-08")));
        QVERIFY(fields.contains(QStringLiteral("utr=UTR-77")));
        QTRY_VERIFY(topSheet() == nullptr || !topSheet()->findChild<NewEntrySheet *>());

        // A day and month below ten keep their zero, shown and sent.
        ExpensesIncomeDatum march;
        // No window or server is needed here: the sheet takes its date from the entry it is built
        // with.
        march.id = 9;
        march.payment_date = DateTime::parse(QStringLiteral("2025-03-05"));
        const NewEntrySheet dated(march);
        QCOMPARE(dated.dateText(), QStringLiteral("05-03-2025"));
        QCOMPARE(ExpensesProvider::_apiDate(dated.selectedDate()), QStringLiteral("2025-03-05"));
    }

    void refusals() {
        commontest::ScreenRecorder shown;
        NewEntrySheet *sheet = openNew();
        QVERIFY(sheet != nullptr);
        const int saves = int(expensestest::seen(m_token, "payment/upsert").size());
        // First with nothing filled in. The second try has an amount and an account but no
        // category, and gets the same message.
        click(sheet, "entrySubmit");
        QCOMPARE(shown.snacks().last(), QStringLiteral("Please fill amount, method & category"));
        QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("entryAmount")),
                         QStringLiteral("80"));
        chooseAccount(sheet, QStringLiteral("Petty Cash"));
        // Only the whole name "cash" is exempt from a reference, so "Petty Cash" asks for one.
        QVERIFY(sheet->referenceShown());
        click(sheet, "entrySubmit");
        QCOMPARE(shown.snacks().last(), QStringLiteral("Please fill amount, method & category"));
        QTest::qWait(100);  // nothing is to be sent: a bounded look
        QCOMPARE(int(expensestest::seen(m_token, "payment/upsert").size()), saves);
        chooseCategory(sheet, QStringLiteral("fuel"));

        // "." and "0" pass the keystroke filter but are no amount: the field says so and
        // nothing is sent.
        auto *amount = sheet->findChild<QLineEdit *>(QStringLiteral("entryAmount"));
        for (const char *typed : {".", "0", "0.00", "00."}) {
            QTest::mouseClick(amount, Qt::LeftButton);
            // Clears the amount of the round before, so each text is typed into an empty field.
            QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(amount, Qt::Key_Backspace);
            QTest::keyClicks(amount, QString::fromLatin1(typed));
            click(sheet, "entrySubmit");
            QTRY_COMPARE(sheet->amountError(), QStringLiteral("Enter an amount above ₹0"));
        }
        QTest::qWait(100);  // nothing is to be sent: a bounded look
        QCOMPARE(int(expensestest::seen(m_token, "payment/upsert").size()), saves);
        // A pasted "1,000" is a thousand; a letter after it is refused in words.
        QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QStringLiteral("1,000"));
        QTest::keyClick(amount, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(amount->text(), QStringLiteral("1000"));
        // The refused letter leaves the text as it was but sets the error, so the operator learns
        // why nothing appeared.
        QTest::keyClicks(amount, QStringLiteral("a"));
        QCOMPARE(amount->text(), QStringLiteral("1000"));
        QCOMPARE(sheet->amountError(), QStringLiteral("Enter an amount above ₹0"));
        // Typing over the selection turns 1000 into 80; an accepted edit also clears the error.
        QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(amount, QStringLiteral("80"));
        QVERIFY(sheet->amountError().isEmpty());

        // status true without success true is a refusal; the input stays.
        QVERIFY(expensestest::script(
            m_token, "payment/upsert",
            {.body = ordered_json{{"status", true}, {"message", "Entry not saved"}}}));
        click(sheet, "entrySubmit");
        QTRY_COMPARE(shown.snacks().last(), QStringLiteral("Entry not saved"));
        QTest::qWait(100);  // the sheet is to stay: a bounded look
        // The same sheet object must still be on top, with what was typed, so that the operator
        // can try again.
        QVERIFY(topSheet()->findChild<NewEntrySheet *>() == sheet);
        QCOMPARE(sheet->amountText(), QStringLiteral("80"));
        // An empty reply.
        QVERIFY(expensestest::script(m_token, "payment/upsert", {.empty = true}));
        click(sheet, "entrySubmit");
        QTRY_COMPARE(shown.snacks().last(), QStringLiteral("Something went wrong"));
        QTest::qWait(100);  // the sheet is to stay: a bounded look
        QVERIFY(topSheet()->findChild<NewEntrySheet *>() == sheet);
        // Just two requests: the refused and the empty reply each had one, while the attempts
        // stopped by the sheet's own checks sent none.
        QCOMPARE(int(expensestest::seen(m_token, "payment/upsert").size()), saves + 2);
        // Leaves through the sheet's own close button, so the next case starts without it.
        click(sheet, "entrySheetClose");
        QTRY_VERIFY(topSheet() == nullptr || topSheet()->findChild<NewEntrySheet *>() == nullptr);
    }

    // The rows stand on both sides of each change of unit. 1048575 bytes are still below 1024 ×
    // 1024, so they stay in KB, and 1023.999 rounds to 1024. From 1048576 on, MB are shown with
    // one decimal: 2621440 / 1048576 = 2.5.
    void fileSizes_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1023") << 1023 << "1023B";
        QTest::newRow("1024") << 1024 << "1KB";
        QTest::newRow("1048575") << 1048575 << "1024KB";
        QTest::newRow("1048576") << 1048576 << "1.0MB";
        QTest::newRow("2.5 MiB") << 2621440 << "2.5MB";
    }
    void fileSizes() {
        QFETCH(int, bytes);
        QFETCH(QString, shown);
        QFile file(m_files.filePath(QStringLiteral("size.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sets the length without writing content; opening for writing has already emptied what
        // the row before left.
        QVERIFY(file.resize(bytes));
        file.close();
        QCOMPARE(NewEntrySheet::_fileSize(file.fileName()), shown);
        // A file that is not there gives an empty text, not "0B".
        QCOMPARE(NewEntrySheet::_fileSize(m_files.filePath(QStringLiteral("gone.bin"))), QString());
    }

    void values() {
        // Builds an account with nothing but a name, which is what the rule under test looks at.
        const auto account = [](const char *name) {
            PaymentMethodResult result;
            result.name = QString::fromUtf8(name);
            return std::optional<PaymentMethodResult>(result);
        };
        // The name is compared trimmed and without regard to case, so " CASH " counts as cash. An
        // empty name or no account at all asks for no reference either.
        QCOMPARE(NewEntrySheet::_needsUtr(account(" CASH ")), false);
        QCOMPARE(NewEntrySheet::_needsUtr(account("")), false);
        QCOMPARE(NewEntrySheet::_needsUtr(account("HDFC")), true);
        QCOMPARE(NewEntrySheet::_needsUtr(std::nullopt), false);
        // The kind comes from the ending in any case of letters; "xjpg" has no dot, so it has no
        // such ending.
        for (const char *picture : {"RECEIPT.PNG", "photo.webp"}) {
            QVERIFY(AttachmentItem::fromFile(QString::fromLatin1(picture)).isImage());
        }
        for (const char *other : {"bill.pdf", "xjpg"}) {
            QVERIFY(!AttachmentItem::fromFile(QString::fromLatin1(other)).isImage());
        }
        // The query is dropped and the ending put in lower case. A pdf ending falls back to jpg.
        QCOMPARE(EntryAttachmentsSheet::_extensionOf(QStringLiteral("http://h/a.JPEG?v=2")),
                 QStringLiteral("jpeg"));
        QCOMPARE(EntryAttachmentsSheet::_extensionOf(QStringLiteral("http://h/b.pdf")),
                 QStringLiteral("jpg"));
        // Typed or pasted, only a number with at most two decimals enters; grouping commas
        // go, any other character refuses the edit.
        QCOMPARE(NewEntrySheet::_limitAmount(QStringLiteral("12.345")), QStringLiteral("12.34"));
        QCOMPARE(NewEntrySheet::_limitAmount(QStringLiteral("1.2.3")), QStringLiteral("1.2"));
        QCOMPARE(NewEntrySheet::_limitAmount(QStringLiteral("1,000")), QStringLiteral("1000"));
        QCOMPARE(NewEntrySheet::_limitAmount(QStringLiteral("1,00,000.50")),
                 QStringLiteral("100000.50"));
        QCOMPARE(NewEntrySheet::_limitAmount(QStringLiteral("abc")), std::nullopt);
        QCOMPARE(NewEntrySheet::_limitAmount(QStringLiteral("12a")), std::nullopt);
        QCOMPARE(NewEntrySheet::_limitAmount(QStringLiteral("७५")), std::nullopt);
        // A local path's name is its file name; an address's the part after the last "/".
        QCOMPARE(NewEntrySheet::_fileName(QStringLiteral("/home/me/bill 1.pdf")),
                 QStringLiteral("bill 1.pdf"));
        // A backslash is part of a name here, not a folder.
        QCOMPARE(NewEntrySheet::_fileName(QStringLiteral("/home/me/a\\b.pdf")),
                 QStringLiteral("a\\b.pdf"));
        QCOMPARE(AttachmentItem::fromUrl(QStringLiteral("http://h/up/x.png?v=2")).name(),
                 QStringLiteral("x.png"));
        // The address ends in a slash and the path starts with one; the joined result has a single
        // slash.
        QCOMPARE(AttachmentItem::urlsFrom({"/uploads/a.png"}, QStringLiteral("http://h:1/")),
                 QStringList{"http://h:1/uploads/a.png"});
    }

    // The paper clip of a saved entry: its stored picture into Pictures/Tandiro.
    void saveToTheAlbum() {
        commontest::ScreenRecorder shown;
        // Comes before the new list is scripted, as it drops what the token had on the server so
        // far.
        expensestest::reset(m_token);
        QVERIFY(expensestest::script(m_token, "payment/list",
                                     {.fixture = "expenses/entries_attached.json", .times = 0}));
        commontest::Done reloaded;
        book()->refreshAll(m_screen, reloaded.completion());
        // Completion tells that the data is in; the cards are built after that, hence the separate
        // wait for 401.
        QVERIFY(reloaded.wait());
        QTRY_VERIFY(card(401) != nullptr);
        click(card(401), "entryAttachments");
        auto *viewer = waitForSheet<EntryAttachmentsSheet>();
        QVERIFY(viewer != nullptr);
        QCOMPARE(viewer->pages()->title()->text(), QStringLiteral("Attachments (1/2)"));
        QDir album(PictureAlbum::folder(QStringLiteral("Tandiro")));
        album.removeRecursively();  // what an earlier run saved
        // Counts the files in the folder at each call, so the same lambda serves before and after
        // the downloads.
        const auto saved = [&album] { return album.entryList(QDir::Files).size(); };
        QCOMPARE(saved(), 0);
        // A second tap while the download runs does nothing.
        click(viewer, "attachmentDownload");
        // The flag is already up when the click returns. The second tap is made as a direct call,
        // so it is the method itself that has to turn it down.
        QVERIFY(viewer->downloading());
        viewer->_downloadCurrent();
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->downloading(), 15000);
        // The whole list is compared: a second download would have added a second message, and the
        // file count below would be 2.
        QCOMPARE(shown.snacks(), QStringList{"Image saved to gallery"});
        QCOMPARE(saved(), 1);
        QVERIFY(album.entryList(QDir::Files).first().endsWith(QStringLiteral(".png")));
        shot(QStringLiteral("saved-attachments"));

        // A PDF shows as a broken picture and is never saved as one.
        click(viewer, "attachmentNext");
        QCOMPARE(viewer->pages()->title()->text(), QStringLiteral("Attachments (2/2)"));
        // The fallback takes the page's place only after the loading has failed, so it is awaited.
        QTRY_VERIFY(viewer->pages()->currentPage()->findChild<QWidget *>(
                        QStringLiteral("attachmentFallback")) != nullptr);
        QCOMPARE(viewer->pages()
                     ->currentPage()
                     ->findChild<QWidget *>(QStringLiteral("attachmentFallback"))
                     ->property("message")
                     .toString(),
                 QStringLiteral("Unable to load this attachment"));
        // The download is tried on the PDF too and ends with an error message; the count stays at
        // the one picture saved before.
        click(viewer, "attachmentDownload");
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->downloading(), 15000);
        QCOMPARE(shown.snacks().last(), QStringLiteral("Unable to save image"));
        QCOMPARE(saved(), 1);
        shot(QStringLiteral("saved-attachments-pdf"));
        closeTop();
    }
};

// The case shows real widgets, so it needs the full application object that this macro creates.
QTEST_MAIN(ExpenseEntryTest)
#include "test_expense_entry.moc"

/*
 * Checks small form widgets and bottom sheets one by one: text measuring, dashed borders, star
 * ratings, switches, checkboxes, tiles, file picking and three kinds of drop-down. Widgets are
 * mostly built on the stack or in a local window, driven by mouse, key or direct calls, and
 * compared through their accessors and the values their callbacks stored in local lists. Sheets
 * are pushed on a local navigator, whose route count tells whether they are open. Shared state is
 * the assets directory, set once, the dark flag, reset before each test, the file picker services,
 * swapped within one test, and the loaded language.
 */
#include <QListView>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>

#include "components/ActionTileWithIcon.h"
#include "components/CustomToggleSwitch.h"
#include "components/CustomeCheckbox.h"
#include "components/DashedBorder.h"
#include "components/DotedContainer.h"
#include "components/DropdownTextfield.h"
#include "components/FieldEditor.h"
#include "components/ORV_Dropdown.h"
#include "components/StarRating.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "components/WindowOverlay.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/i18n/TranslationProvider.h"
#include "ui/Alertbottomsheet.h"
#include "ui/Dialogs.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/MultiActionBottomSheet.h"
#include "ui/Navigator.h"
#include "ui/support/ResultProbe.h"

using Dash = QPair<qreal, qreal>;
using Dashes = QList<Dash>;

namespace {

// The option type for the text field drop-down. The field knows nothing of these members: the
// search text, the label and the written text all come from lambdas passed with the options.
struct Party {
    QString name, mobile, id;
};

// Jumps to the end of a running animation. Qt stops an animation that reaches its full duration,
// so whatever waits for its end runs now and not after the real time.
QVariantAnimation *finishNow(QVariantAnimation *a) {
    a->setCurrentTime(a->duration());
    return a;
}

}  // namespace

class ComponentPartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the other tests, so asset paths resolve for widgets built later. An unset
    // variable gives an empty string.
    void initTestCase() { AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS")); }
    void init() { appIsDark = false; }
    void cleanup() { settle(); }

    // Sizes are kept between layout passes: a new text or style measures again.
    void textSizesFollowTheirText() {
        TextStyle style;
        style.font.setPixelSize(14);
        TextElement text(QStringLiteral("Tea"), style);
        // Both sizes are taken before any change, as the baseline a stale cached value would still
        // return.
        const int shortWidth = text.sizeHint().width();
        const int oneLine = text.heightForWidth(200);
        text.setText(QStringLiteral("Tea for the counter, paid from the drawer at noon"));
        QVERIFY(text.sizeHint().width() > shortWidth);
        QVERIFY(text.heightForWidth(200) > oneLine);
        // At 2000 wide the longer text fits on one line again, so its height must equal the first
        // one. At 200 it wraps and is taller.
        QCOMPARE(text.heightForWidth(2000), oneLine);
        // Doubling the pixel size changes the style but not the text, so this catches sizes that
        // are measured again only on setText.
        style.font.setPixelSize(28);
        text.setStyle(style);
        QVERIFY(text.heightForWidth(2000) > oneLine);
        QVERIFY(text.sizeHint().height() > oneLine);
    }

    void dashRule_data() {
        QTest::addColumn<qreal>("length");
        QTest::addColumn<int>("count");
        QTest::addColumn<Dashes>("firstTwo");
        QTest::addColumn<Dash>("last");
        // A run starts and ends with a half dash of 2.5, with full dashes of 5 between, and the
        // gaps stretch to fit. For 100 there are 10 gaps of 5, so 11 dashes.
        QTest::newRow("100") << 100.0 << 11 << Dashes{{0, 2.5}, {7.5, 12.5}} << Dash(97.5, 100);
        QTest::newRow("40") << 40.0 << 5 << Dashes{{0, 2.5}, {7.5, 12.5}} << Dash(37.5, 40);
        // 105 still has 10 gaps: the dashes take 50, leaving 55 / 10 = 5.5 each, so the second
        // dash starts at 2.5 + 5.5 = 8.
        QTest::newRow("105") << 105.0 << 11 << Dashes{{0, 2.5}, {8, 13}} << Dash(102.5, 105);
        // One gap of 10 is used, as two would shrink to 2.5 each. A length of 8 has no room for a
        // second piece and keeps just the opening half dash.
        QTest::newRow("15") << 15.0 << 2 << Dashes{{0, 2.5}, {12.5, 15}} << Dash(12.5, 15);
        QTest::newRow("8") << 8.0 << 1 << Dashes{{0, 2.5}} << Dash(0, 2.5);
    }
    void dashRule() {
        QFETCH(qreal, length);
        QFETCH(int, count);
        QFETCH(Dashes, firstTwo);
        QFETCH(Dash, last);
        const Dashes dashes = DashedBorder::runDashes(0, length);
        // The count is checked first, and a mismatch returns from the test, so last() is never
        // called on an empty list here.
        QCOMPARE(dashes.size(), count);
        QCOMPARE(dashes.mid(0, firstTwo.size()), firstTwo);
        QCOMPARE(dashes.last(), last);
        QVERIFY(DashedBorder::runDashes(0, 0).isEmpty());
    }

    void doted() {
        // With no child the container shows its own prompt and is 150 high. An explicit height
        // replaces that, as the second container shows.
        DotedContainer prompt({.onTap = [] {}});
        QVERIFY(prompt.showsPrompt());
        QCOMPARE(prompt.height(), 150);
        DotedContainer given({.height = 40, .child = new QWidget()});
        QCOMPARE(given.height(), 40);
        QCOMPARE(given.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }

    void ratingFromTouch_data() {
        QTest::addColumn<qreal>("x");
        QTest::addColumn<qreal>("rating");
        // Five stars over 300 pixels make each half star 30 wide, and a touch counts the half it
        // falls in: 29 is in the first half, giving 0.5, and 31 in the second, giving 1.0. The
        // left edge still gives 0.5, and positions past the right edge stay at 5.0.
        QTest::newRow("31") << 31.0 << 1.0;
        QTest::newRow("29") << 29.0 << 0.5;
        QTest::newRow("0") << 0.0 << 0.5;
        QTest::newRow("300") << 300.0 << 5.0;
        QTest::newRow("beyond") << 420.0 << 5.0;
    }
    void ratingFromTouch() {
        QFETCH(qreal, x);
        QFETCH(qreal, rating);
        QCOMPARE(StarRating::ratingAt(x, 300), rating);
    }
    void ratingStarsAndCaption() {
        QList<qreal> told;
        StarRating stars(3.5, [&](qreal r) { told << r; });
        QCOMPARE((QStringList{stars.starKind(1), stars.starKind(3), stars.starKind(4),
                              stars.starKind(5)}),
                 (QStringList{"full", "full", "half", "empty"}));
        QCOMPARE(stars.caption(), QStringLiteral("🙂 Good"));
        // A rating of 1.4 leaves star 2 empty, since 0.4 of a star isn't enough to draw a half.
        // Setting the rating in code doesn't call back: `told` holds only the later press.
        stars.setRating(1.4);
        QCOMPARE(stars.starKind(2), QStringLiteral("empty"));
        QCOMPARE(stars.caption(), QStringLiteral("😡 Very Bad"));
        // The width is fixed at 300 so that a press at 31 means 1.0, as in the table above. The
        // press alone reports, without a release.
        stars.resize(300, stars.height());
        QTest::mousePress(&stars, Qt::LeftButton, {}, QPoint(31, 10));
        QCOMPARE(told, QList<qreal>{1.0});
    }

    void toggleControlledAndNot() {
        QList<bool> told;
        // With no `value` given the switch keeps its own state and flips on the tap.
        CustomToggleSwitch own(false, {.onChanged = [&](bool v) { told << v; }});
        QCOMPARE(own.trackColor(), QColor(0xBD, 0xBD, 0xBD));
        QTest::mouseClick(&own, Qt::LeftButton);
        QVERIFY(own.currentValue());
        QCOMPARE(own.trackColor(), QColor(0x21, 0x96, 0xF3));
        QCOMPARE(own.animation()->duration(), 280);

        // Giving `value` hands control to the caller. The tap reports the wanted state, true, but
        // the switch stays off until setParams passes that value back.
        CustomToggleSwitch held(false, {.value = false, .onChanged = [&](bool v) { told << v; }});
        QTest::mouseClick(&held, Qt::LeftButton);
        QVERIFY(!held.currentValue());  // until the caller sets it
        QCOMPARE(told, (QList<bool>{true, true}));
        held.setParams(false, {.value = true});
        QVERIFY(held.currentValue());
    }

    void checkboxTaps() {
        QList<bool> told;
        CustomeCheckbox box(true, QStringLiteral("Paneer"), [&](bool v) { told << v; });
        box.show();
        QTest::mouseClick(box.box(), Qt::LeftButton);
        // The click is sent to the label's parent, because the label's geometry is in that
        // parent's coordinates.
        QTest::mouseClick(box.labelWidget()->parentWidget(), Qt::LeftButton, {},
                          box.labelWidget()->geometry().center());
        // Both taps report false: the box doesn't flip itself, so each tap asks for the opposite
        // of the true it was built with.
        QCOMPARE(told, (QList<bool>{false, false}));
        CustomeCheckbox bare(false, QString());
        QVERIFY(bare.labelWidget() == nullptr);
        QTest::mouseClick(bare.box(), Qt::LeftButton);  // no callback: nothing happens
    }

    void tileLeadingPart_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("iconColor");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("padding");
        QTest::newRow("icon") << ""
                              << "link"
                              << ""
                              << "icon" << 24.0 << 0;
        // A tint adds padding of 8 around the icon, while the plain icon has none. Icons measure
        // 24 and images 10.
        QTest::newRow("icon tinted") << ""
                                     << "link"
                                     << "#FF0000"
                                     << "icon" << 24.0 << 8;
        QTest::newRow("vector") << "assets/images/delete.svg"
                                << ""
                                << ""
                                << "svg" << 10.0 << 0;
        // The upper-case ending must still be taken as a raster image.
        QTest::newRow("raster PNG") << "assets/app_icon.PNG"
                                    << ""
                                    << ""
                                    << "raster" << 10.0 << 0;
    }
    void tileLeadingPart() {
        QFETCH(QString, path);
        QFETCH(QString, icon);
        QFETCH(QString, iconColor);
        QFETCH(QString, kind);
        QFETCH(qreal, size);
        QFETCH(int, padding);
        int taps = 0;
        ActionTileWithIcon tile(path, [&] { ++taps; }, QStringLiteral("Logout"),
                                {.icon = icon, .iconColor = iconColor});
        QCOMPARE(tile.leadingKind(), kind);
        QCOMPARE(tile.leadingSize(), size);
        QCOMPARE(tile.leadingPadding(), padding);
        QVERIFY(tile.arrow() != nullptr);
        QVERIFY(tile.subtitleWidget() == nullptr);
        QVERIFY(!tile.outlined());
        tile.show();
        QTest::mouseClick(&tile, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    // A chosen action runs after the sheet has gone.
    void multiActionClosesFirst() {
        Navigator nav;
        nav.setKey(navigatorKey);
        nav.resize(800, 600);
        nav.pushPage("/", [](QWidget *p) { return new QWidget(p); });
        nav.show();
        // Stays at -1 if the action never runs, so a result of 1 proves both that it ran and that
        // the sheet's route had already been popped.
        int routesWhenRun = -1;
        auto *sheet = new MultiActionBottomSheet(
            QStringLiteral("Remove?"),
            {ActionItem{"Yes", "", [&] { routesWhenRun = nav.count(); }, "check", "#16A34A"},
             ActionItem{"No", "", {}, "close", "#FF0000"}});
        ResultProbe probe;
        childbottomsheet(&nav, sheet, probe.completion());
        QCOMPARE(nav.count(), 2);
        sheet->tiles().first()->tap();
        QCOMPARE(routesWhenRun, 1);
        // The sheet's own completion carries no value, even though an action was chosen, and it
        // may come later than the tap.
        QTRY_VERIFY(probe.gotNothing());
    }

    void alertSheetRefusesBack() {
        Navigator nav;
        nav.resize(800, 600);
        nav.pushPage("/", [](QWidget *p) { return new QWidget(p); });
        nav.show();
        auto *sheet = new Alertbottomsheet({}, QStringLiteral("Gone for good"));
        childbottomsheet(&nav, sheet);
        QTRY_VERIFY(sheet->isVisible());
        // The refusal has two signs: maybePop returns false and the route count stays at 2. The
        // sheet's close control still removes it.
        QVERIFY(!nav.maybePop());
        QCOMPARE(nav.count(), 2);
        QTest::mouseClick(sheet->findChild<QWidget *>(QStringLiteral("SheetClose")),
                          Qt::LeftButton);
        QCOMPARE(nav.count(), 1);
    }

    void filePickerActions() {
        FilePickerServices saved = FilePickerServices::current();
        QStringList picked{"/tmp/a.pdf", "/tmp/b.png", "/tmp/c.docx"};
        FilePickerServices::current().pickFiles = [&](const QStringList &extensions,
                                                      std::function<void(QStringList)> done) {
            QCOMPARE(extensions, (QStringList{"jpg", "png", "jpeg", "pdf", "doc", "docx"}));
            done(picked);
        };
        FilePickerServices::current().pickImage =
            [](ImageSource, int quality, std::function<void(std::optional<QString>)> done) {
                QCOMPARE(quality, 25);
                done(QStringLiteral("/tmp/photo.jpg"));
            };
        // The first argument adds "remove" and the forMultifile type adds "File", which is why
        // this sheet offers two actions and the next one four.
        FilePickerBottomSheet plain(false, {});
        QCOMPARE(plain.actionNames(), (QStringList{"gallery", "camera"}));
        QList<QStringList> files;
        QList<std::optional<QString>> images;
        FilePickerBottomSheet full(true, [&](const std::optional<QString> &p) { images << p; },
                                   {.type = FilePickerType::forMultifile,
                                    .onFiles = [&](const QStringList &f) { files << f; }});
        QCOMPARE(full.actionNames(), (QStringList{"gallery", "camera", "File", "remove"}));
        full.trigger(QStringLiteral("File"));
        QCOMPARE(files, QList<QStringList>{picked});
        full.trigger(QStringLiteral("camera"));
        full.trigger(QStringLiteral("remove"));
        // Image results share one callback: a path from the camera, then an empty optional for
        // "remove". The chosen files went to onFiles only, so there are two entries here and one
        // there.
        QCOMPARE(images,
                 (QList<std::optional<QString>>{QStringLiteral("/tmp/photo.jpg"), std::nullopt}));
        QVERIFY(images.size() == 2 && files.size() == 1);
        FilePickerServices::current() = saved;
    }

    // The photo picker names its choices in the user's language, never by their keys.
    void filePickerShowsWordsNotKeys() {
        bool loaded = false;
        TranslationProvider::instance().changeLanguage(QStringLiteral("en"), nullptr,
                                                       Completion<>([&loaded] { loaded = true; }));
        // Loading finishes through a callback, so the test waits up to five seconds. The sheet is
        // built only afterwards, with the words already in place.
        QVERIFY(QTest::qWaitFor([&loaded] { return loaded; }, 5000));
        FilePickerBottomSheet sheet(true, {});
        QStringList shown;
        for (const TextElement *text : sheet.findChildren<TextElement *>()) {
            shown << text->text();
        }
        for (const QString &word :
             {QStringLiteral("Gallery"), QStringLiteral("Camera"), QStringLiteral("Remove")}) {
            QVERIFY2(shown.contains(word), qPrintable(shown.join(QStringLiteral(", "))));
        }
        // The comparison is case-sensitive, so "gallery" isn't satisfied by "Gallery" and a key
        // shown in place of its word is caught.
        for (const QString &key :
             {QStringLiteral("gallery"), QStringLiteral("camera"), QStringLiteral("remove")}) {
            QVERIFY2(!shown.contains(key), qPrintable(key));
        }
    }

    void dropdownTextfieldOffersAndChooses() {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *controller = new TextEditingController(QString(), &window);
        QStringList changes;
        using Field = DropdownTextfield<Party>;
        auto *field = new Field(
            {.controller = controller,
             .options = {{"Ravi", "9876543210", "7"}, {"Sita", "9812345678", "x"}, {"", "555", {}}},
             .searchText = [](const Party &p) { return p.name + " " + p.mobile; },
             .optionLabel = [](const Party &p) { return p.mobile + "  (" + p.name + ")"; },
             .selectedText = [](const Party &p) { return std::optional<QString>(p.mobile); },
             .heading = "Mobile Number",
             .hint = "10-digit Phone Number",
             .onChanged = [&](const QString &t) { changes << t; },
             .validator = [](const QString &t) -> std::optional<QString> {
                 // An engaged optional means an error even when its text is empty, and
                 // std::nullopt means valid. Empty input therefore fails with a blank message, and
                 // the error line has to appear all the same.
                 return t.isEmpty() ? std::optional<QString>(QString()) : std::nullopt;
             }},
            &window);
        column->addWidget(field);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(field->offered().isEmpty());
        QVERIFY(!field->validate());
        QVERIFY(field->errorLineShown());  // an empty line, in red
        QCOMPARE(field->errorMessage(), std::optional<QString>(QString()));
        field->field()->editor()->setFocus();
        QTest::keyClicks(field->field()->editor(), "12");
        // Offered entries are indexes into `options`. "12" occurs in 9812345678 but not in
        // 9876543210 or 555, so only index 1 is left. Typing also clears the error line.
        QCOMPARE(field->offered(), (QList<int>{1}));
        QVERIFY(!field->errorLineShown());
        QVERIFY(field->panelShown());
        // Removing both digits empties the field, and an empty field offers nothing, so the panel
        // closes.
        QTest::keyClick(field->field()->editor(), Qt::Key_Backspace);
        QTest::keyClick(field->field()->editor(), Qt::Key_Backspace);
        QVERIFY(!field->panelShown());
        QTest::keyClicks(field->field()->editor(), "98");
        QCOMPARE(field->offered(), (QList<int>{0, 1}));
        // Choosing writes the result of selectedText, the bare mobile number, and not the longer
        // label with the name. The change callback hears of it as it does of typing.
        field->choose(1);
        QCOMPARE(controller->text(), QStringLiteral("9812345678"));
        QCOMPARE(changes.last(), QStringLiteral("9812345678"));
        QVERIFY(field->validate());

        // The initial is the name's first letter in upper case. An empty name gives "?", while a
        // missing one falls back to the first character of the third argument, so "555" gives "5".
        const OfferedRow named = offeredRowOf(QStringLiteral("ravi"), QStringLiteral("7"), "x");
        QCOMPARE(named.initial, QStringLiteral("R"));
        QVERIFY(!named.color.isEmpty());
        QCOMPARE(offeredRowOf(QString(), QStringLiteral("x"), "555").color, QString());
        QCOMPARE(offeredRowOf(QString(), QStringLiteral("x"), "555").initial, QStringLiteral("?"));
        const OfferedRow bare = offeredRowOf(std::nullopt, std::nullopt, QStringLiteral("555"));
        QCOMPARE(bare.initial, QStringLiteral("5"));
        QVERIFY(bare.color.isEmpty());  // the primary colour

        CustomDropdown position(std::nullopt, {"CEO", "Manager"}, {}, QStringLiteral("Position"));
        QVERIFY(position.showsHint());
        QCOMPARE(position.shownText(), QStringLiteral("Position"));
    }

    // A row picked with the mouse: the choice is written, the panel closes, and the arrow
    // keys after it (panel shown again by typing, or not) find a live list.
    void dropdownTextfieldMousePick() {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *controller = new TextEditingController(QString(), &window);
        QStringList changes;
        auto *field = new DropdownTextfield<Party>(
            {.controller = controller,
             .options = {{"Ravi", "9876543210", "7"}, {"Sita", "9812345678", "8"}},
             .searchText = [](const Party &p) { return p.name + " " + p.mobile; },
             .optionLabel = [](const Party &p) { return p.mobile + "  (" + p.name + ")"; },
             .selectedText = [](const Party &p) { return std::optional<QString>(p.mobile); },
             .heading = "Mobile Number",
             .onChanged = [&](const QString &t) { changes << t; }},
            &window);
        column->addWidget(field);
        column->addStretch(1);
        window.resize(400, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *editor = field->field()->editor();
        editor->setFocus();
        QTest::keyClicks(editor, "98");
        QVERIFY(field->panelShown());
        // This pointer is good only while the panel is shown. Later steps ask the field for the
        // list again.
        QListView *rows = field->panelRows();
        QVERIFY(rows != nullptr);
        // With "98" typed both options are offered in order, so row 1 is Sita. The rectangle is in
        // viewport coordinates, hence the click on the viewport.
        const QRect second = rows->visualRect(rows->model()->index(1, 0));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(controller->text(), QStringLiteral("9812345678"));
        QCOMPARE(changes.last(), QStringLiteral("9812345678"));
        QVERIFY(!field->panelShown());
        // Focus must remain in the editor after a mouse pick, or the following keys would go
        // elsewhere.
        QVERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_Up);
        settle();
        // Back in the field, typing offers again; the keys then move over a live list.
        QTest::mouseClick(editor, Qt::LeftButton);
        QVERIFY(editor->hasFocus());
        // Deleting the final 8 leaves "981234567", which still matches Sita, so the panel opens
        // again.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QVERIFY(field->panelShown());
        QVERIFY(field->panelRows() != nullptr);
        QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_Up);
        // The arrow keys only move over the offered rows. Without a pick the typed text stays as
        // it was.
        QCOMPARE(controller->text(), QStringLiteral("981234567"));
    }

    void orvSingleChoice() {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        QStringList changed;
        auto *two = new ORV_Dropdown<QString>({.items = {"Retail", "Restaurant"},
                                               .initialItem = QStringLiteral("Retail"),
                                               .onChanged = [&](const QString &s) { changed << s; },
                                               .text = [](const QString &s) { return s; }},
                                              &window);
        auto *one = new ORV_Dropdown<QString>({.items = {"Only"},
                                               .initialItem = QStringLiteral("Only"),
                                               .onChanged = [&](const QString &s) { changed << s; },
                                               .text = [](const QString &s) { return s; }},
                                              &window);
        column->addWidget(two);
        column->addWidget(one);
        column->addStretch(1);
        window.resize(400, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        two->showOverlay();
        // shownItems holds indexes into `items`. With Retail chosen only index 1, Restaurant, is
        // offered.
        QCOMPARE(two->shownItems(), QList<int>{1});  // the chosen one is left out
        two->onItemSelect(1);
        QCOMPARE(changed, QStringList{"Restaurant"});
        // The closing animation is brought to its end by hand, so isOpen can be checked without
        // waiting.
        finishNow(two->animation());
        QVERIFY(!two->isOpen());

        // A rebuild with another initial item chooses it after the frame.
        two->setInitialItem(QStringLiteral("Retail"));      // the same as before: nothing
        two->setInitialItem(QStringLiteral("Restaurant"));  // already chosen: nothing
        // Restaurant is both the last initial item and the current choice by now, so Retail is a
        // real change. The size is still 1 straight after the call because the choice is applied
        // later, and the next check polls for it.
        two->setInitialItem(QStringLiteral("Retail"));
        QCOMPARE(changed.size(), 1);
        QTRY_COMPARE(changed, (QStringList{"Restaurant", "Retail"}));

        one->showOverlay();
        // A list of one isn't emptied by leaving out the chosen item: Only is still offered.
        QCOMPARE(one->shownItems(), QList<int>{0});
        one->onItemSelect(0);  // already chosen: no call
        QCOMPARE(changed.size(), 2);
        QVERIFY(!one->isOpen());
    }

    void orvMultipleChoice() {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        QList<QStringList> lists;
        int validations = 0;
        // The multiple form has its own callback and validator, which take the whole list and not
        // a single item.
        auto *multi = ORV_Dropdown<QString>::multiSelect(
            {.items = {"A", "B", "C", "D", "E"},
             .initialItems = {"A", "C", "D"},
             .onListChanged = [&](const QList<QString> &l) { lists << l; },
             .listValidator = [&](const QList<QString> &l) -> std::optional<QString> {
                 ++validations;
                 return l.isEmpty() ? std::optional<QString>("Choose one") : std::nullopt;
             },
             .text = [](const QString &s) { return s; }},
            &window);
        column->addWidget(multi);
        column->addStretch(1);
        window.resize(400, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(multi->shownText(), QStringLiteral("A, C, D"));
        multi->showOverlay();
        QCOMPARE(multi->listBox()->height(), 225);  // five items scroll under the header
        // Indexes 0, 2 and 3 are A, C and D, the initial choice, so every call takes one away
        // until the last reported list is empty. Unlike single choice, the overlay stays open
        // between picks.
        for (int item : {0, 2, 3}) {
            multi->onItemSelect(item);
        }
        QVERIFY(multi->isOpen());
        QCOMPARE(lists.last(), QStringList());
        QVERIFY(multi->showsHint());
        QCOMPARE(multi->errorText(), std::optional<QString>(QStringLiteral("Choose one")));
        // One validation for each of the three picks: building the field and opening the list run
        // none. The last sees an empty list, which is where the error text comes from.
        QCOMPARE(validations, 3);
    }
};

// Supplies main() with an application object and runs the private slots as tests. The .moc include
// after it is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(ComponentPartsTest)
#include "test_component_parts.moc"

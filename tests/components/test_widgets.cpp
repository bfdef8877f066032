/*
 * Checks text, buttons, form fields, the back control, header bars, loaders and the empty-state
 * picture through their getters and simulated input. The dark flag, the linked-device value and
 * the installed HeaderServices are global, so init and cleanup reset them around each test and
 * data row. HeaderServices is where the tests step in: they install callbacks or a fake audio
 * source, act on a widget, then look at what it asked for or how it resized. Tests that depend on
 * focus, typing or window width show a window and wait for it to be exposed first.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTest>
#include <QVBoxLayout>

#include "components/CustomBackButton.h"
#include "components/DecimalInputFormatter.h"
#include "components/DotsLoadingIndicator.h"
#include "components/FieldEditor.h"
#include "components/HeaderServices.h"
#include "components/HeadingTextFormField.h"
#include "components/InvoiceCustomAppBar.h"
#include "components/Loading.h"
#include "components/MonoRopeText.h"
#include "components/MyButton.h"
#include "components/Nodata.h"
#include "components/PoppinsText.h"
#include "components/Regular.h"
#include "components/SearchField.h"
#include "components/Semibold.h"
#include "components/TextEditingController.h"
#include "core/container/AppGlobals.h"
#include "shared/WidgetWaits.h"

namespace {

// Stands in for the realtime link's audio state.
class FakeAudio final : public AudioBannerSource {
public:
    // Tests write these two fields directly, which notifies nobody, so they must emit changed()
    // themselves afterwards.
    bool loaded = false;
    bool banner = false;
    bool audioLoaded() const override { return loaded; }
    bool bannerShown() const override { return banner; }
    bool playing() const override { return banner; }
    qint64 positionMs() const override { return 500; }
    qint64 durationMs() const override { return 1000; }
    // With true it flips the banner; with false it hides it whatever the state was. Unlike a
    // direct write to the fields, it also emits changed().
    void playPause(bool toggle) override {
        banner = toggle ? !banner : false;
        Q_EMIT changed();
    }
};

// What the back button asked of the panel stack and the exit sheet.
struct BackProbe {
    // The two counters are results. The other three fields are inputs that the installed callbacks
    // read at the time of the call, so a test may still change them after installing.
    int backs = 0;
    int exitSheets = 0;
    bool stackOpen = false;
    QString top;
    bool noBusiness = false;
};

// The callbacks keep a reference to the probe, so it must outlive any widget that might call them.
// Callers declare it before their window, and cleanup() uninstalls the services afterwards.
void installProbe(BackProbe &probe) {
    HeaderServices services;
    services.canGoBack = [&probe] { return probe.stackOpen; };
    services.back = [&probe] {
        // With nothing open the call reports false and leaves the counter alone, so backs counts
        // only steps that were really taken.
        if (!probe.stackOpen) {
            return false;
        }
        ++probe.backs;
        return true;
    };
    services.topPanelPageName = [&probe] { return probe.top; };
    services.businessListEmpty = [&probe] { return probe.noBusiness; };
    services.showExitSheet = [&probe](QWidget *) { ++probe.exitSheets; };
    HeaderServices::install(services);
}

}  // namespace

class WidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        appIsDark = false;
        // Back to unset, so that a value assigned by one data row isn't seen by the next.
        CustomBackButton::isLinkedDevice.reset();
    }
    // By now the test function has returned and its probe or fake audio is gone, so the services
    // that point at them are dropped.
    void cleanup() { HeaderServices::install({}); }

    void textColoursAndAlignment() {
        Regular plain(QStringLiteral("x"), 14);
        QCOMPARE(plain.color(), QColor(Qt::black));
        QCOMPARE(plain.alignment(), Qt::AlignHCenter);
        QCOMPARE(plain.font().family(), QStringLiteral("Manrope"));
        // The start flag set to false means different things: Regular stays centred, while
        // Semibold below goes left.
        Regular grey(QStringLiteral("x"), 14, {.color = QStringLiteral("#676767"), .start = false});
        QCOMPARE(grey.alignment(), Qt::AlignHCenter);
        Semibold semi(QStringLiteral("x"), 14, QStringLiteral("#00FFFFFF"), {.start = false});
        QCOMPARE(semi.alignment(), Qt::AlignLeft);
        // Semibold keeps the alpha written in the #AARRGGBB string, here 00, so the text is fully
        // transparent.
        QCOMPARE(semi.color().alpha(), 0);
        // Regular ignores the alpha in the same string and shows opaque white. Its transparency
        // comes from the opacity option alone: 0.5 of 255 is 127.5, which rounds to 128.
        Regular opaque(QStringLiteral("x"), 14, {.color = QStringLiteral("#00FFFFFF")});
        QCOMPARE(opaque.color(), QColor(Qt::white));
        Regular half(QStringLiteral("x"), 14,
                     {.color = QStringLiteral("#00FFFFFF"), .opacity = 0.5});
        QCOMPARE(half.color().alpha(), 128);
        // Sets the bare flag without announcing a theme change, so only elements constructed after
        // this line are checked against dark.
        appIsDark = true;
        Regular dark(QStringLiteral("x"), 14);
        QCOMPARE(dark.color(), QColor(Qt::white));
        // In dark, Regular keeps a colour it was given, whereas PoppinsText below turns white even
        // though green was asked for.
        Regular given(QStringLiteral("x"), 14, {.color = QStringLiteral("#676767")});
        QCOMPARE(given.color(), QColor(0x67, 0x67, 0x67));
        PoppinsText green(QStringLiteral("x"), 14, QStringLiteral("#16A34A"));
        QCOMPARE(green.color(), QColor(Qt::white));
    }

    void lineLimitElidesAndKeepsExplicitBreaksOnly() {
        // One unbroken run with no spaces and no line breaks, far wider than 120 pixels.
        const QString longText(200, QLatin1Char('w'));
        Regular one(longText, 14, {.lines = 1});
        // The shown lines depend on the width, and no layout sets one here, so each element is
        // sized by hand.
        one.resize(120, 40);
        QCOMPARE(one.shownLines().size(), 1);
        QVERIFY(one.shownLines().first().endsWith(QChar(0x2026)));
        Regular two(longText, 14, {.lines = 2});
        two.resize(120, 40);
        // A limit of two doesn't wrap the run onto a second line: with no explicit break in the
        // text there is still just one.
        QCOMPARE(two.shownLines().size(), 1);
        // Three explicit lines against a limit of two: "a" and "b" remain, and the second ends in
        // an ellipsis to mark the dropped "c", although "b" itself fits easily.
        MonoRopeText broken(QStringLiteral("a\nb\nc"), 14, {.lines = 2, .start = true});
        broken.resize(200, 40);
        QCOMPARE(broken.shownLines().size(), 2);
        QVERIFY(broken.shownLines().last().endsWith(QChar(0x2026)));
    }

    // A white "Cancel" stays readable in the dark palette.
    void darkWhiteButtonLabelContrasts() {
        MyButton light(QStringLiteral("#FFFFFF"), QStringLiteral("Cancel"),
                       QStringLiteral("#000000"));
        QCOMPARE(light.label()->color(), QColor(Qt::black));
        // With no border colour given, the border takes the fill's colour.
        QCOMPARE(light.border().color, QColor(Qt::white));
        appIsDark = true;
        MyButton white(QStringLiteral("#FFFFFF"), QStringLiteral("Cancel"),
                       QStringLiteral("#000000"));
        QCOMPARE(white.label()->color(), QColor(Qt::black));
        // The label is asked for in black again, but on this blue fill in dark it comes out white,
        // so the fill decides and not the requested colour.
        MyButton primary(QStringLiteral("#3D5CFF"), QStringLiteral("Save"),
                         QStringLiteral("#000000"));
        QCOMPARE(primary.label()->color(), QColor(Qt::white));
        // At opacity 0 the white fill can't be seen, so the label has to contrast with the dark
        // ground behind it and becomes white, unlike the opaque white button above.
        MyButton clear(QStringLiteral("#FFFFFF"), QStringLiteral("Skip"), QStringLiteral("#000000"),
                       {.opacity = 0});
        QCOMPARE(clear.label()->color(), QColor(Qt::white));
    }

    // An amount field refusing a stray character says so, as it would of that text, and
    // the next edit it takes clears the word; a pasted "1,000" enters as 1000.
    void amountFieldRefusesInWords() {
        // Declared before the window so that it is destroyed after the field that uses it.
        TextEditingController controller;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        HeadingTextFormFieldParams params;
        params.inputFormatters = {std::make_shared<DecimalInputFormatter>()};
        // With ordinary validation off, a message can only come from a refused edit, which is the
        // path under test.
        params.validateOnInteraction = false;
        // Accepts whatever parses as a number: "1000" passes, a text with a letter in it gives
        // "Invalid".
        params.validator = [](const QString &text) -> std::optional<QString> {
            bool ok = false;
            text.toDouble(&ok);
            return ok ? std::nullopt : std::optional<QString>(QStringLiteral("Invalid"));
        };
        auto *field = new HeadingTextFormField(&controller, QStringLiteral("0.00"), params);
        layout->addWidget(field);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *editor = field->field()->editor();
        // Key events are sent to the editor inside the field, which needs focus for typing and
        // pasting.
        editor->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("1,000"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(controller.text(), QStringLiteral("1000"));
        QVERIFY(!field->field()->errorText());
        // The letter is kept out and the text stays "1000", which the validator would accept. The
        // message therefore has to come from judging the refused text, not the one still in the
        // field.
        QTest::keyClick(editor, Qt::Key_A);
        QCOMPARE(controller.text(), QStringLiteral("1000"));
        QCOMPARE(field->field()->errorText(), std::optional<QString>(QStringLiteral("Invalid")));
        // The digit lands after "1000", so the refusal left the cursor at the end as well. Taking
        // the edit clears the message even though validation on interaction is off.
        QTest::keyClick(editor, Qt::Key_5);
        QCOMPARE(controller.text(), QStringLiteral("10005"));
        QVERIFY(!field->field()->errorText());
    }

    void fieldShowsItsMessageOnlyAfterTheFirstEdit() {
        TextEditingController controller;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new HeadingTextFormField(
            &controller, QStringLiteral("Price"),
            {.validator = [](const QString &text) -> std::optional<QString> {
                // Counts characters, so the empty text, "1" and "12" fail and "123" passes.
                if (text.size() < 3) {
                    return QStringLiteral("Too short");
                }
                return std::nullopt;
            }});
        layout->addWidget(field);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The empty text would already fail the validator, yet nothing is shown before the user
        // has edited.
        QVERIFY(!field->field()->errorText());
        // Taken while no message shows, to be compared with the height once one appears.
        const int before = field->field()->height();
        // A screen setting the text is no edit.
        controller.setText(QStringLiteral("1"));
        QVERIFY(!field->field()->errorText());
        field->field()->editor()->setFocus();
        // Typing appends to the "1" set above. This is the first real edit, so "12" is now judged
        // and found too short.
        QTest::keyClick(field->field()->editor(), Qt::Key_2);
        QCOMPARE(controller.text(), QStringLiteral("12"));
        QCOMPARE(field->field()->errorText(), std::optional<QString>(QStringLiteral("Too short")));
        // The message adds height to the whole field, while the input box itself must stay at 44.
        QVERIFY(field->field()->height() > before);
        QCOMPARE(field->field()->boxRect().height(), 44);
        QTest::keyClick(field->field()->editor(), Qt::Key_3);
        QVERIFY(!field->field()->errorText());
    }

    void searchFieldReportsTypingNotClearing() {
        TextEditingController controller;
        // Declared before the field, whose callback holds a reference to it.
        QStringList changes;
        SearchField field(&controller,
                          {.bgcolor = QStringLiteral("#858597"),
                           .hintcolor = QStringLiteral("#858597"),
                           .hinttext = QStringLiteral("Search Category"),
                           .onchange = [&changes](const QString &t) { changes << t; }});
        field.resize(300, 48);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QCOMPARE(field.height(), 48);
        field.field()->editor()->setFocus();
        // Sends one key event per character, so two reports are expected, each with the full text
        // so far.
        QTest::keyClicks(field.field()->editor(), QStringLiteral("ab"));
        // Clearing goes through the controller and not the keyboard. The field empties, but no
        // third, empty entry may appear in the list.
        controller.clear();
        QCOMPARE(changes, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
        QCOMPARE(field.field()->text(), QString());
    }

    // What a tap on the back control does, by window width and panel state.
    void backTapMatrix_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stackOpen");
        QTest::addColumn<bool>("introLocked");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("backs");
        QTest::addColumn<int>("exits");
        QTest::newRow("narrow, page open") << 449 << true << false << false << 1 << 0;
        QTest::newRow("narrow, nothing open") << 449 << false << false << false << 0 << 0;
        // The intro lock has no effect on a narrow window: the tap still steps back.
        QTest::newRow("narrow, intro locked steps back") << 449 << true << true << false << 1 << 0;
        QTest::newRow("wide, page open") << 1280 << true << false << false << 1 << 0;
        QTest::newRow("wide, nothing open") << 1280 << false << false << false << 0 << 1;
        // On a wide window the lock wins over the open page, so the tap asks for the exit sheet.
        // The next row shows that being a linked device lifts the lock.
        QTest::newRow("wide, intro locked") << 1280 << true << true << false << 0 << 1;
        QTest::newRow("wide, intro, linked device") << 1280 << true << true << true << 1 << 0;
        // Pins the boundary: 449 behaves as narrow, 450 already as wide.
        QTest::newRow("edge 450 is wide") << 450 << false << false << false << 0 << 1;
    }
    void backTapMatrix() {
        QFETCH(int, width);
        QFETCH(bool, stackOpen);
        QFETCH(bool, introLocked);
        QFETCH(bool, linked);
        QFETCH(int, backs);
        QFETCH(int, exits);
        BackProbe probe;
        probe.stackOpen = stackOpen;
        // The locked case needs both facts together: an empty business list and the intro screen
        // on top.
        probe.noBusiness = introLocked;
        probe.top = introLocked ? QStringLiteral("InvoiceIntroScreen") : QStringLiteral("Other");
        installProbe(probe);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *button = new CustomBackButton({.showOnWide = true});
        layout->addWidget(button);
        layout->addStretch(1);
        window.resize(width, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        widgetwaits::runQueued();  // the first frame reads the stored sign-in kind
        // Assigned only after the queued work has run, since the value read on the first frame
        // would otherwise replace it.
        CustomBackButton::isLinkedDevice = linked;
        QCOMPARE(button->introLocked(), introLocked && !linked);
        // A wide window shows a separate child to tap, found by object name; on a narrow one the
        // control itself takes the click.
        QWidget *target = width >= 450
                              ? button->findChild<QWidget *>(QStringLiteral("CustomBackButtonWide"))
                              : static_cast<QWidget *>(button);
        QVERIFY(target->isVisible());
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(probe.backs, backs);
        QCOMPARE(probe.exitSheets, exits);
    }

    void backButtonWithoutShowOnWideTakesNoSpace() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *button = new CustomBackButton();
        layout->addWidget(button);
        window.resize(1280, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Without showOnWide the control collapses to nothing on a wide window, so it leaves no
        // gap in the layout.
        QCOMPARE(button->size(), QSize(0, 0));
        window.resize(449, 100);
        // The size changes some time after the resize, once events have been processed, so the
        // check is retried.
        QTRY_VERIFY(button->width() > 0);
    }

    void headerBarHeightsFollowTheAudioBanner() {
        FakeAudio audio;
        HeaderServices services;
        // The services point at this local object. It is declared before the window, so it
        // outlives both bars.
        services.audio = &audio;
        HeaderServices::install(services);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The first bar has an empty title and two blank actions, which the alignment check at the
        // end relies on; the second has a title and no actions.
        auto *first = new InvoiceCustomAppBar(QString(), false, {new QWidget(), new QWidget()});
        auto *second = new InvoiceCustomAppBar(QStringLiteral("Expenses"), true);
        layout->addWidget(first);
        layout->addWidget(second);
        window.resize(800, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(first->height(), 56);
        // The bars also publish their height through this shared instance, which has to agree with
        // what they show.
        QCOMPARE(InvoiceAppBarHeight::instance().value(), 56);
        audio.loaded = true;
        audio.banner = true;
        // The fields above were set silently, so this signal is what tells both bars. Showing the
        // banner doubles the height from 56 to 112.
        Q_EMIT audio.changed();
        QTRY_COMPARE(first->height(), 112);
        QTRY_COMPARE(second->height(), 112);
        QCOMPARE(InvoiceAppBarHeight::instance().value(), 112);
        QVERIFY(first->banner() != nullptr);
        // Hides the banner and emits changed() by itself, so no separate signal is needed here.
        audio.playPause(false);
        QTRY_COMPARE(first->height(), 56);
        QTRY_COMPARE(second->height(), 56);
        // An empty title leaves the actions at the right end.
        auto *actions = first->findChild<QWidget *>(QStringLiteral("InvoiceCustomAppBarActions"));
        QVERIFY(actions != nullptr);
        // Maps the right edge of the actions into the bar's coordinates; it may fall at most 17
        // pixels short of the bar's own right edge.
        QVERIFY(actions->mapTo(first, QPoint(actions->width(), 0)).x() >= first->width() - 16 - 1);
    }

    void dotsCellsAndPhases_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("cell");
        // The numbers carry a decimal point because the columns are qreal, and streaming an int
        // into them would fail the type check.
        QTest::newRow("roomy") << 200.0 << 10.0;
        QTest::newRow("squeezed to 45") << 45.0 << 7.0;
        QTest::newRow("collapsed at 20") << 20.0 << 0.0;
        // An infinite width must give the preferred size back instead of an infinite or undefined
        // cell.
        QTest::newRow("unbounded") << qInf() << 10.0;
    }
    void dotsCellsAndPhases() {
        QFETCH(qreal, width);
        QFETCH(qreal, cell);
        QCOMPARE(DotsLoadingIndicator::cellSize(width, 10), cell);
        // With the second argument at 0, neighbouring dots differ by 0.24: 0.4, then 0.64, then
        // 0.88.
        QCOMPARE(DotsLoadingIndicator::scaleOf(0, 0), 0.4);
        QVERIFY(qFuzzyCompare(DotsLoadingIndicator::scaleOf(1, 0), 0.64));
        QVERIFY(qFuzzyCompare(DotsLoadingIndicator::scaleOf(2, 0), 0.88));
    }

    // Tiny loaders draw nothing rather than fail.
    void tinyLoadersPaint() {
        Loading spinner(5);
        DotsLoadingIndicator dots(QStringLiteral("#3D5CFF"));
        // The width at which cellSize falls to 0 in the table above, so painting has to cope with
        // cells of no size.
        dots.setFixedWidth(20);
        // grab() renders the widget without showing it, so a pixmap that isn't null means painting
        // ran through.
        QVERIFY(!spinner.grab().isNull());
        QVERIFY(!dots.grab().isNull());
    }

    void nodataPictureKinds_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("source");
        using K = Nodata::PictureKind;
        using S = Nodata::PictureSource;
        // The enums are stored as int because the columns are declared int; the test body converts
        // its results the same way.
        QTest::newRow("asset svg") << "assets/svg/nodataimg.svg" << int(K::Vector) << int(S::Asset);
        QTest::newRow("upper-case svg") << "https://x.test/A.SVG" << int(K::Vector) << int(S::Web);
        // The colon after the drive letter must not be taken for a URL scheme, so this counts as a
        // local file.
        QTest::newRow("drive letter") << "C:\\pics\\a.png" << int(K::Raster) << int(S::LocalFile);
        QTest::newRow("absolute") << "/tmp/a.png" << int(K::Raster) << int(S::LocalFile);
        QTest::newRow("plain http") << "http://x.test/a.jpg" << int(K::Raster) << int(S::Web);
    }
    void nodataPictureKinds() {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(int, source);
        QCOMPARE(int(Nodata::kindOf(path)), kind);
        QCOMPARE(int(Nodata::sourceOf(path)), source);
    }

    void nodataWithoutMessageTranslates() {
        Nodata empty;
        // The default text depends on the translation in use, so only its presence is checked.
        // With no path given there is no picture object either.
        QVERIFY(!empty.message().isEmpty());
        QVERIFY(empty.picture() == nullptr);
    }
};

// Generates main() with an application object and runs the slots; the moc include below is needed
// because the class is declared in this source file.
QTEST_MAIN(WidgetsTest)
#include "test_widgets.moc"

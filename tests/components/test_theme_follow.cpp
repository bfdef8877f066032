/*
 * Builds kit widgets under one theme, switches the theme, and checks that one colour of each moves
 * to the value expected there and back again. The table pairs a Maker, which creates a fresh
 * widget under the theme in force, with a Probe, which reads a colour back from it, and gives the
 * light and dark values to expect. The test body calls the Maker once in light and once in dark,
 * so both starting points are covered. The theme is process-wide state changed through
 * LiveTheme::apply, and cleanup puts it back to light. A separate test counts the runs of a
 * deferred rebuild across several switches.
 */
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

#include "components/ActionTileWithIcon.h"
#include "components/CustomAppBar.h"
#include "components/CustomeCheckbox.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/Inputtextwithlabeltext.h"
#include "components/InvoiceButtonTheme.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/RoundedConatiner.h"
#include "components/Roundedsvgimg.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/theme/LiveTheme.h"
#include "core/theme/ThemeNotifier.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/SheetBox.h"

namespace {

using Maker = std::function<QWidget *()>;
using Probe = std::function<QColor(QWidget *)>;

// Searches the descendants only, not the widget itself, and takes the first element whose text
// matches exactly. Rows whose widget is itself the text element therefore cast and read color()
// directly.
QColor textIn(QWidget *widget, const QString &text) {
    for (TextElement *element : widget->findChildren<TextElement *>()) {
        if (element->text() == text) {
            return element->color();
        }
    }
    // An invalid colour equals none of the expected ones, so a missing label shows up as a failed
    // comparison in the row.
    return {};
}

const QColor white(Qt::white);
const QColor black(Qt::black);
// Kept as a string because LiveTheme::apply takes one; rows wrap it in QColor where a colour is
// compared.
const QString accent = QStringLiteral("#0A5AD4");

}  // namespace

// Lets these std::function types travel as test data columns. The macro specialises a Qt template,
// so it has to stand outside the anonymous namespace and before the first addColumn that uses the
// types.
Q_DECLARE_METATYPE(Maker)
Q_DECLARE_METATYPE(Probe)

// Kit parts made in one theme take the other's colours when it changes while they are
// shown, and come back; colours a screen gave them stay.
class ThemeFollowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row, even one whose QCOMPARE returned early while the theme was dark,
    // so the next test doesn't inherit the dark palette.
    void cleanup() { LiveTheme::apply(false, accent); }

    // Values are streamed in column order: make, probe, light, dark. The rows hold only functions,
    // so no widget exists until follows() calls the Maker. A Probe casts without checking, so it
    // must stay paired with a Maker that returns the type it casts to.
    void follows_data() {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<Probe>("probe");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        QTest::newRow("text without a colour")
            << Maker([] { return new Regular(QStringLiteral("a"), 14); })
            << Probe([](QWidget *w) { return static_cast<TextElement *>(w)->color(); }) << black
            << white;
        // Both columns hold red: a colour passed in by the caller must survive the switch
        // unchanged.
        QTest::newRow("text with a colour") << Maker([] {
            return new Regular(QStringLiteral("a"), 14, {.color = QStringLiteral("#FF0000")});
        }) << Probe([](QWidget *w) { return static_cast<TextElement *>(w)->color(); })
                                            << QColor(Qt::red) << QColor(Qt::red);
        // Dark expects white although the dark accent is #000000, so the title can't simply be
        // repainted in the accent.
        QTest::newRow("header title")
            << Maker([] { return new CustomAppBar(nullptr, {.title = QStringLiteral("Bills")}); })
            << Probe([](QWidget *w) { return textIn(w, QStringLiteral("Bills")); })
            << QColor(accent) << white;
        QTest::newRow("menu tile") << Maker([] {
            return new ActionTileWithIcon(QString(), {}, QStringLiteral("Feedback"),
                                          {.icon = QStringLiteral("edit")});
        }) << Probe([](QWidget *w) { return textIn(w, QStringLiteral("Feedback")); })
                                   << black << white;
        QTest::newRow("menu tile arrow") << Maker([] {
            return new ActionTileWithIcon(QString(), {}, QStringLiteral("Feedback"),
                                          {.icon = QStringLiteral("edit")});
        }) << Probe([](QWidget *w) {
            return static_cast<MaterialIcon *>(static_cast<ActionTileWithIcon *>(w)->arrow())
                ->color();
        }) << black << white;
        // The dark label is expected to be mid grey, unlike the other default texts here, which
        // turn white.
        QTest::newRow("check box label")
            << Maker([] { return new CustomeCheckbox(false, QStringLiteral("Keep")); })
            << Probe([](QWidget *w) { return textIn(w, QStringLiteral("Keep")); }) << black
            << QColor(0x67, 0x67, 0x67);
        QTest::newRow("invoice button title") << Maker([] {
            return new InvoiceButtonTheme(QStringLiteral("To"), QStringLiteral("Asha"));
        }) << Probe([](QWidget *w) { return textIn(w, QStringLiteral("Asha")); })
                                              << black << white;
        // The label is asked for in white. Light keeps that as given, while dark has to turn it
        // black to stand out from the white fill.
        QTest::newRow("button on a white fill") << Maker([] {
            return new MyButton(QStringLiteral("#FFFFFF"), QStringLiteral("Cancel"),
                                QStringLiteral("#FFFFFF"));
        }) << Probe([](QWidget *w) { return static_cast<MyButton *>(w)->label()->color(); })
                                                << white << black;
        QTest::newRow("field text") << Maker([] {
            auto *controller = new TextEditingController(QStringLiteral("x"));
            auto *field = new HeadingTextFormField(controller, QStringLiteral("Name"),
                                                   {.headingtext = QStringLiteral("Name")});
            // The Maker hands back only the field, so the controller is parented to it and goes
            // when the field is deleted. This comes second because the field's constructor needs
            // the controller first.
            controller->setParent(field);
            return field;
        }) << Probe([](QWidget *w) {
            // What the user types is not a TextElement, so its colour is read from the inner
            // field's look instead of through textIn.
            return static_cast<HeadingTextFormField *>(w)->field()->look().textColor;
        }) << black << white;
        QTest::newRow("field heading") << Maker([] {
            auto *controller = new TextEditingController();
            // Hint and heading differ here because the probe finds the heading by its text; with
            // the same word for both, the search could match the wrong element.
            auto *field = new HeadingTextFormField(controller, QStringLiteral("Hint"),
                                                   {.headingtext = QStringLiteral("Name")});
            controller->setParent(field);
            return field;
        }) << Probe([](QWidget *w) { return textIn(w, QStringLiteral("Name")); })
                                       << QColor(0x0B, 0x14, 0x1B) << white;
        // Fills and ink that read the accent or the dark flag when made, given to follow.
        QTest::newRow("accent button fill") << Maker([] {
            // The constructor receives the accent current at that moment. followAccent is what
            // carries the fill onward, from #0A5AD4 to #000000 once the dark theme is applied with
            // a black accent.
            return (new MyButton(appPrimaryColor, QStringLiteral("Save"),
                                 QStringLiteral("#FFFFFF")))
                ->followAccent();
        }) << Probe([](QWidget *w) { return static_cast<MyButton *>(w)->fillColor(); })
                                            << QColor(accent) << black;
        QTest::newRow("accent button label on a light fill") << Maker([] {
            auto *button = new MyButton(QStringLiteral("#FFFFFF"), QStringLiteral("Cancel"),
                                        QStringLiteral("#1D262C"));
            // In dark the fill becomes #1D262C, exactly the colour the label was given, so the
            // label would vanish if it stayed as it was. The row expects it to turn white there
            // and to return to #1D262C over the white fill.
            button->followFill(
                [] { return appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF"); });
            return button;
        }) << Probe([](QWidget *w) { return static_cast<MyButton *>(w)->label()->color(); })
                                                             << QColor(0x1D, 0x26, 0x2C) << white;
        QTest::newRow("accent box") << Maker([] {
            return (new RoundedConatiner(30, {.color = appPrimaryColor}))->followAccent();
        }) << Probe([](QWidget *w) { return static_cast<SimpleContainer *>(w)->fillColor(); })
                                    << QColor(accent) << black;
        // No colour is given and followAccent isn't called, so this covers the outline the box
        // picks by itself: accent in light, but white rather than the black accent in dark.
        QTest::newRow("box outlined in the accent")
            << Maker([] { return new RoundedConatiner(30); })
            << Probe([](QWidget *w) { return static_cast<SimpleContainer *>(w)->border()->color; })
            << QColor(accent) << white;
        QTest::newRow("tile icon in the accent")
            << Maker([] { return new Roundedsvgimg(30, QStringLiteral("svg/staricon.svg")); })
            << Probe([](QWidget *w) { return static_cast<Roundedsvgimg *>(w)->iconColor(); })
            << QColor(accent) << black;
        // The probe reads the palette's text ink, which runs opposite to the fill returned by the
        // callback: black with the white fill, white with the black one.
        QTest::newRow("sheet fill") << Maker([] {
            return (new SheetBox({}, CornerRadii::all(10)))->followFill([] {
                return appIsDark ? QColor(Qt::black) : QColor(Qt::white);
            });
        }) << Probe([](QWidget *w) {
            return static_cast<SheetBox *>(w)->palette().color(QPalette::WindowText);
        }) << black << white;
        QTest::newRow("plain label ink") << Maker([] {
            auto *label = new QLabel(QStringLiteral("Logout"));
            // A plain QLabel knows nothing of the theme, so the ink comes from a callback that
            // tests appIsDark whenever it is called.
            ThemePalette::followInk(label, [] { return appIsDark ? white : black; });
            return label;
        }) << Probe([](QWidget *w) { return w->palette().color(QPalette::WindowText); })
                                         << black << white;
        QTest::newRow("labelled field label") << Maker([] {
            auto *controller = new TextEditingController();
            auto *field =
                new Inputtextwithlabeltext(TextInputAction::Done, controller, {},
                                           QStringLiteral("Shop name"), KeyboardType::Text);
            controller->setParent(field);
            return field;
        }) << Probe([](QWidget *w) {
            return static_cast<Inputtextwithlabeltext *>(w)->field()->look().labelColor;
        }) << black << white;
        QTest::newRow("date picker buttons")
            << Maker([] { return new AppDatePickerDialog({}, {}, {}); })
            << Probe([](QWidget *w) { return w->palette().color(QPalette::ButtonText); })
            << QColor(accent) << white;
        // The fill is half transparent, so following the accent must keep the opacity: both
        // expected values go through colorWithOpacity with 0.5.
        QTest::newRow("button on the accent") << Maker([] {
            auto *button = new MyButton(appPrimaryColor, QStringLiteral("Save"),
                                        QStringLiteral("#FFFFFF"), {.opacity = 0.5});
            button->followAccent();
            return button;
        }) << Probe([](QWidget *w) { return static_cast<MyButton *>(w)->fillColor(); })
                                              << colorWithOpacity(accent, 0.5)
                                              << colorWithOpacity(QStringLiteral("#000000"), 0.5);
        QTest::newRow("border of a button on the accent") << Maker([] {
            auto *button =
                new MyButton(appPrimaryColor, QStringLiteral("Save"), QStringLiteral("#FFFFFF"));
            button->followAccent();
            return button;
        }) << Probe([](QWidget *w) { return static_cast<MyButton *>(w)->border().color; })
                                                          << QColor(accent) << black;
        QTest::newRow("accent glyph") << Maker([] {
            auto *icon = new MaterialIcon(QStringLiteral("add"), 20, QColor(appPrimaryColor));
            // The constructor's colour is fixed at creation; the callback reads appPrimaryColor
            // afresh, which is how the icon gets the new accent.
            icon->followThemeColor([] { return QColor(appPrimaryColor); });
            return icon;
        }) << Probe([](QWidget *w) { return static_cast<MaterialIcon *>(w)->color(); })
                                      << QColor(accent) << black;
        QTest::newRow("style sheet from the theme") << Maker([] {
            auto *label = new QLabel(QStringLiteral("Select"));
            ThemePalette::followStyle(
                label, [] { return QStringLiteral("color: %1;").arg(appPrimaryColor); });
            return label;
        }) << Probe([](QWidget *w) {
            // Recovers the colour from the sheet's text: "color: #0A5AD4;" gives "#0A5AD4;" after
            // the first space, and chopped(1) drops the semicolon. Changing the format string
            // above means changing this parsing too.
            return QColor(w->styleSheet().section(QLatin1Char(' '), 1).chopped(1));
        }) << QColor(accent) << black;
        QTest::newRow("ground") << Maker([] {
            auto *box = new QWidget();
            // Takes a fixed pair, light first and then dark, instead of a callback.
            ThemePalette::followGround(box, white, QColor(0x1D, 0x26, 0x2C));
            return box;
        }) << Probe([](QWidget *w) { return w->palette().color(QPalette::Window); })
                                << white << QColor(0x1D, 0x26, 0x2C);
    }

    void follows() {
        QFETCH(Maker, make);
        QFETCH(Probe, probe);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        // The theme has to be set before the Maker runs, since constructors read it.
        LiveTheme::apply(false, accent);
        const std::unique_ptr<QWidget> widget(make());
        QCOMPARE(probe(widget.get()), light);
        // The dark accent is black on purpose to this table: a dark value of black in the accent
        // rows shows the accent was followed, while white shows a choice based on the dark flag.
        LiveTheme::apply(true, QStringLiteral("#000000"));
        QCOMPARE(probe(widget.get()), dark);
        // Going back catches a widget that changes once and then stays dark.
        LiveTheme::apply(false, accent);
        QCOMPARE(probe(widget.get()), light);
        // Made in dark, it comes to light as well.
        LiveTheme::apply(true, QStringLiteral("#000000"));
        // The first widget is still alive, so from here two widgets follow the theme at once.
        const std::unique_ptr<QWidget> madeDark(make());
        QCOMPARE(probe(madeDark.get()), dark);
        LiveTheme::apply(false, accent);
        QCOMPARE(probe(madeDark.get()), light);
    }

    // A screen's rebuild runs once after any number of notices, on a later turn, and not
    // after the screen has gone.
    void rebuildOnALaterTurn() {
        // Serves as the lifetime context for the callback; it is held by pointer so that the test
        // can destroy it midway.
        auto screen = std::make_unique<QObject>();
        int rebuilds = 0;
        ThemeNotifier::followLater(screen.get(), [&rebuilds] { ++rebuilds; });
        // Two switches without returning to the event loop. The count must still be 0 right after
        // them, and 1 once QTRY_COMPARE lets events run, which shows that both notices were merged
        // into one rebuild.
        LiveTheme::apply(true, QStringLiteral("#000000"));
        LiveTheme::apply(false, accent);
        QCOMPARE(rebuilds, 0);
        QTRY_COMPARE(rebuilds, 1);
        LiveTheme::apply(true, QStringLiteral("#000000"));
        // The screen goes while the third switch's rebuild is still pending. Events are then
        // processed to give it a chance to run; a count of 2 would mean it outlived its screen.
        screen.reset();
        QCoreApplication::processEvents();
        QCOMPARE(rebuilds, 1);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ThemeFollowTest)
#include "test_theme_follow.moc"

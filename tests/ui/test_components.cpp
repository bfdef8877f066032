/*
 * Tests the small building blocks: RoundedConatiner, a box with fill, outline and tap;
 * Profiletext, the letters; and Parents, a wrapper round one child. The checks compare what a
 * widget works out from its options with fixed values, and show it where pixels, clicks or
 * geometry matter. The theme is the global appIsDark, set before a dark widget is built and reset
 * by init. A log filter lets one debug line through for the tap test.
 */
#include <QLabel>
#include <QLoggingCategory>
#include <QTest>
#include <QVBoxLayout>

#include "components/Parents.h"
#include "components/Profiletext.h"
#include "components/RoundedConatiner.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "ui/support/WidgetProbe.h"

namespace {

// The test environment silences debug lines; this test needs one.
QLoggingCategory::CategoryFilter s_previousFilter = nullptr;
void enableComponentsDebug(QLoggingCategory *category) {
    // installFilter runs the new filter over the existing categories before it returns the old
    // one, so the pointer is still null on that first pass. Calling the old filter first keeps its
    // settings for the other categories.
    if (s_previousFilter) {
        s_previousFilter(category);
    }
    if (qstrcmp(category->categoryName(), "tandiro.components") == 0) {
        category->setEnabled(QtDebugMsg, true);
    }
}

}  // namespace

class ComponentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { appIsDark = false; }
    void cleanupTestCase() { appIsDark = false; }

    void sizeAloneMakesACircleOutlinedInItsFill() {
        RoundedConatiner box(20, {.color = "#3D5CFF"});
        QCOMPARE(box.size(), QSize(20, 20));
        // The radius defaults to the whole size, 20, more than the half that a circle needs.
        QCOMPARE(box.radii().topLeft, 20.0);
        QCOMPARE(box.radii().bottomRight, 20.0);
        QCOMPARE(box.fillColor(), QColor(0x3D, 0x5C, 0xFF));
        QCOMPARE(box.border()->color, QColor(0x3D, 0x5C, 0xFF));
        QCOMPARE(box.border()->width, 1.0);
    }

    void defaultsFollowThePalette() {
        RoundedConatiner light(40);
        QCOMPARE(light.fillColor(), QColor(Qt::white));
        QCOMPARE(light.border()->color, QColor(HexColor(appPrimaryColor)));
        appIsDark = true;
        RoundedConatiner dark(40);
        QCOMPARE(dark.border()->color, QColor(Qt::white));
    }

    void explicitSettingsWin() {
        // Two pairs compete here: border beats bordercolor, and borderRadius beats radius.
        // Designated initialisers must follow the order in which the members are declared.
        RoundedConatiner box(30, {.border = BoxBorder{QColor(Qt::red), 2},
                                  .borderRadius = CornerRadii{1, 2, 3, 4},
                                  .bordercolor = "#00FF00",
                                  .radius = 9,
                                  .width = 90});
        QCOMPARE(box.size(), QSize(90, 30));
        QCOMPARE(box.radii().topRight, 2.0);
        QCOMPARE(box.border()->color, QColor(Qt::red));
        QCOMPARE(box.border()->width, 2.0);
        // With no border given, bordercolor wins over the fill's colour for the outline.
        RoundedConatiner byColour(30, {.bordercolor = "#00FF00", .color = "#0000FF"});
        QCOMPARE(byColour.border()->color, QColor(Qt::green));
    }

    // The fill fades, the outline stays.
    void opacityAppliesToTheFillOnly() {
        RoundedConatiner box(40, {.color = "#3D5CFF", .opacity = 0.14, .radius = 0, .width = 80});
        // Rounded to a percent because the colour stores its alpha as an integer and not as 0.14
        // itself.
        QCOMPARE(qRound(box.fillColor().alphaF() * 100), 14);
        QCOMPARE(box.border()->color.alpha(), 255);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // With radius 0 the left edge is straight, so x 0 meets the outline and the centre meets
        // the fill.
        const QColor inside = WidgetProbe::pixel(&box, QPoint(40, 20));
        const QColor edge = WidgetProbe::pixel(&box, QPoint(0, 20));
        QCOMPARE(edge, QColor(0x3D, 0x5C, 0xFF));
        QVERIFY2(inside.blue() > 0xF0 || inside.red() > 0xC0, qPrintable(inside.name()));
    }

    void tapRunsTheHandlerOrOnlyLogs() {
        int taps = 0;
        RoundedConatiner tappable(40, {.onclick = [&] { ++taps; }});
        tappable.show();
        QTest::mouseClick(&tappable, Qt::LeftButton);
        QCOMPARE(taps, 1);

        // The debug line must be switched on before the click, and ignoreMessage called before it
        // too; the test fails if the line does not come.
        s_previousFilter = QLoggingCategory::installFilter(enableComponentsDebug);
        RoundedConatiner plain(40);
        plain.show();
        QTest::ignoreMessage(QtDebugMsg, "no click define");
        QTest::mouseClick(&plain, Qt::LeftButton);
        QLoggingCategory::installFilter(s_previousFilter);
    }

    // Its one child runs to the top and bottom edges; a desktop window has no side
    // insets either, so the child fills the wrapper.
    void parentsHoldsItsChildEdgeToEdge() {
        QWidget window;
        window.resize(320, 240);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *body = new QLabel(QStringLiteral("body"));
        auto *wrapper = new Parents(body);
        layout->addWidget(wrapper);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(wrapper->child(), body);
        QCOMPARE(body->parentWidget(), wrapper);
        // Both levels must fill their parent, so a margin in either the wrapper or the window's
        // layout would show here.
        QCOMPARE(wrapper->geometry(), window.rect());
        QCOMPARE(body->geometry(), wrapper->rect());
        QCOMPARE(wrapper->layout()->contentsMargins(), QMargins());
    }

    void profileTextIsUpperCaseAndWhiteWhenDark() {
        Profiletext light("ab", 26, "#C62828");
        QCOMPARE(light.text(), QStringLiteral("AB"));
        QCOMPARE(light.textColor(), QColor(0xC6, 0x28, 0x28));
        QCOMPARE(light.alignment(), Qt::AlignCenter);
        // Eight digits start with the alpha, 00 here; the text stays opaque all the same.
        Profiletext seeThrough("x", 12, "#00C62828");
        QCOMPARE(seeThrough.textColor().alpha(), 255);
        appIsDark = true;
        Profiletext dark("ab", 26, "#C62828");
        QCOMPARE(dark.textColor(), QColor(Qt::white));
    }
};

QTEST_MAIN(ComponentsTest)
#include "test_components.moc"

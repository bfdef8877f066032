#include <QTest>

#include <functional>
#include <memory>

#include "components/ActionTileWithIcon.h"
#include "components/CustomAppBar.h"
#include "components/CustomeCheckbox.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/InvoiceButtonTheme.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "core/container/AppGlobals.h"
#include "core/theme/LiveTheme.h"

namespace {

using Maker = std::function<QWidget *()>;
using Probe = std::function<QColor(QWidget *)>;

QColor textIn(QWidget *widget, const QString &text) {
    for (TextElement *element : widget->findChildren<TextElement *>()) {
        if (element->text() == text) {
            return element->color();
        }
    }
    return {};
}

const QColor white(Qt::white);
const QColor black(Qt::black);
const QString accent = QStringLiteral("#0A5AD4");

}  // namespace

Q_DECLARE_METATYPE(Maker)
Q_DECLARE_METATYPE(Probe)

// Kit parts made in one theme take the other's colours when it changes while they are
// shown, and come back; colours a screen gave them stay.
class ThemeFollowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { LiveTheme::apply(false, accent); }

    void follows_data() {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<Probe>("probe");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        QTest::newRow("text without a colour")
            << Maker([] { return new Regular(QStringLiteral("a"), 14); })
            << Probe([](QWidget *w) { return static_cast<TextElement *>(w)->color(); }) << black
            << white;
        QTest::newRow("text with a colour") << Maker([] {
            return new Regular(QStringLiteral("a"), 14, {.color = QStringLiteral("#FF0000")});
        }) << Probe([](QWidget *w) { return static_cast<TextElement *>(w)->color(); })
                                            << QColor(Qt::red) << QColor(Qt::red);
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
        QTest::newRow("check box label")
            << Maker([] { return new CustomeCheckbox(false, QStringLiteral("Keep")); })
            << Probe([](QWidget *w) { return textIn(w, QStringLiteral("Keep")); }) << black
            << QColor(0x67, 0x67, 0x67);
        QTest::newRow("invoice button title") << Maker([] {
            return new InvoiceButtonTheme(QStringLiteral("To"), QStringLiteral("Asha"));
        }) << Probe([](QWidget *w) { return textIn(w, QStringLiteral("Asha")); })
                                              << black << white;
        QTest::newRow("button on a white fill") << Maker([] {
            return new MyButton(QStringLiteral("#FFFFFF"), QStringLiteral("Cancel"),
                                QStringLiteral("#FFFFFF"));
        }) << Probe([](QWidget *w) { return static_cast<MyButton *>(w)->label()->color(); })
                                                << white << black;
        QTest::newRow("field text") << Maker([] {
            auto *controller = new TextEditingController(QStringLiteral("x"));
            auto *field = new HeadingTextFormField(controller, QStringLiteral("Name"),
                                                   {.headingtext = QStringLiteral("Name")});
            controller->setParent(field);
            return field;
        }) << Probe([](QWidget *w) {
            return static_cast<HeadingTextFormField *>(w)->field()->look().textColor;
        }) << black << white;
        QTest::newRow("field heading") << Maker([] {
            auto *controller = new TextEditingController();
            auto *field = new HeadingTextFormField(controller, QStringLiteral("Hint"),
                                                   {.headingtext = QStringLiteral("Name")});
            controller->setParent(field);
            return field;
        }) << Probe([](QWidget *w) { return textIn(w, QStringLiteral("Name")); })
                                       << QColor(0x0B, 0x14, 0x1B) << white;
    }

    void follows() {
        QFETCH(Maker, make);
        QFETCH(Probe, probe);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        LiveTheme::apply(false, accent);
        const std::unique_ptr<QWidget> widget(make());
        QCOMPARE(probe(widget.get()), light);
        LiveTheme::apply(true, QStringLiteral("#000000"));
        QCOMPARE(probe(widget.get()), dark);
        LiveTheme::apply(false, accent);
        QCOMPARE(probe(widget.get()), light);
        // Made in dark, it comes to light as well.
        LiveTheme::apply(true, QStringLiteral("#000000"));
        const std::unique_ptr<QWidget> madeDark(make());
        QCOMPARE(probe(madeDark.get()), dark);
        LiveTheme::apply(false, accent);
        QCOMPARE(probe(madeDark.get()), light);
    }
};

QTEST_MAIN(ThemeFollowTest)
#include "test_theme_follow.moc"

/*
 * Checks how a user leaves a page and how forms answer Enter, the wheel and a small window, with
 * real clicks and keys on a window that holds a Navigator. Two pages stand at the bottom, a
 * placeholder and a DemoShell with its panels; the tests push window pages and sheets above them,
 * or pages on the panels, and then look at which of the three gave way. The exit question is
 * replaced by a counter, so a test can show that leaving the application was or was not offered.
 * Routes may be deleted once closed, so checks after a close go through a QPointer or the
 * navigator's count.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/HeaderServices.h"
#include "components/MyButton.h"
#include "components/PrimaryAction.h"
#include "components/SheetScrollArea.h"
#include "components/TextEditingController.h"
#include "components/WheelGuard.h"
#include "core/container/ProviderContainer.h"
#include "shared/WidgetWaits.h"
#include "support/DemoShell.h"
#include "ui/AdaptiveSheet.h"
#include "ui/HeaderServicesInstall.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"

namespace {

// A screen with the shared header, as the app's screens build it.
class HeaderedPage final : public QWidget {
public:
    // Built without a parent, for the navigator, the panels or the shell to take over. The header
    // and the field stay reachable as members, since the tests click the one and type into the
    // other.
    explicit HeaderedPage(const QString &name, CustomBackButton::Params back = {}) {
        setObjectName(name);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        header = new CustomAppBar(new CustomBackButton(std::move(back)), {.title = name});
        column->addWidget(header);
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field"));
        column->addWidget(field);
        column->addStretch(1);
    }
    CustomAppBar *header;
    QLineEdit *field;
};

// The one back control a user sees on the header: the leading arrow or the header's own.
QWidget *visibleBack(CustomAppBar *header) {
    // The leading widget is tried first; the cast gives null when it is no CustomBackButton, and
    // the header's own button is then the candidate.
    auto *back = qobject_cast<CustomBackButton *>(header->leading());
    if (back != nullptr && back->isVisible()) {
        if (auto *wide = back->findChild<QWidget *>(QStringLiteral("CustomBackButtonWide"));
            wide != nullptr && wide->isVisible()) {
            return wide;
        }
        // In the wide layout the arrow's wide part is what can be clicked. If that part is hidden
        // the answer is null, and the caller's check fails instead of clicking on something the
        // user does not see.
        return back->isWideLayout() ? nullptr : back;
    }
    return header->backButton()->isVisible() ? header->backButton() : nullptr;
}

// One step is 120, the angle of one wheel notch in Qt, and the minus sign turns it downwards: a
// scroll bar's value grows and a combo box moves to its next item. sendEvent() delivers before it
// returns, so callers can check at once.
void wheelOver(QWidget *widget, int steps) {
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

}  // namespace

// Leaving a page is one rule of the kit: a page pushed on the window navigator shows its
// back control at every width and leaves by it; Escape, Alt+Left and the mouse's back
// button close the top sheet, dialog or page, else step back on the panels, never leave
// the application.
class LeavingPagesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    Navigator *m_nav = nullptr;
    HeaderedPage *m_root = nullptr;
    int m_exitSheets = 0;

    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    void settle() { widgetwaits::runQueued(); }

    // The builder holds copies of the name and the back settings, so the caller's may go away.
    // What an onTap in them captures by reference must still outlive the page's last click.
    NavRoute *pushWindowPage(const QString &name, CustomBackButton::Params back = {}) {
        NavRoute *route =
            m_nav->pushPage(name, [name, back](QWidget *) { return new HeaderedPage(name, back); });
        settle();
        return route;
    }

    // Null for a missing route and for content of another type. HeaderedPage has no Q_OBJECT, so
    // qobject_cast cannot be used here.
    HeaderedPage *pageOf(NavRoute *route) {
        return route != nullptr ? dynamic_cast<HeaderedPage *>(route->content()) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        // Installed once for the whole run: where the application would ask about leaving, the
        // tests count.
        installHeaderServices({}, [this](QWidget *) { ++m_exitSheets; });
        // Each reading is 1'000'000 later than the one before, so code that compares two readings
        // sees a wide gap between clicks however fast the test makes them.
        panel()->setClock([] {
            static std::int64_t now = 0;
            return now += 1'000'000;
        });
    }

    void init() {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_nav = new Navigator(m_window.get());
        m_nav->setKey(navigatorKey);
        layout->addWidget(m_nav);
        // The placeholder and the shell make a count of 2, which is what the tests expect once the
        // pages they pushed have gone.
        m_nav->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        NavRoute *shell = m_nav->pushPage(QStringLiteral("shell"), [this](QWidget *parent) {
            m_root = new HeaderedPage(QStringLiteral("root"));
            return new DemoShell(panel(), m_root, parent);
        });
        // Marks the shell's route alone; pages from pushWindowPage() go without the mark, so the
        // tests have both kinds.
        shell->setHoldsPanels(true);
        m_window->resize(1280, 720);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The handler from initTestCase() goes on counting over all tests, so the number starts
        // again here.
        m_exitSheets = 0;
    }

    void cleanup() {
        // The panels are emptied before the window that shows them is destroyed, and queued work
        // runs after either step.
        panel()->reset();
        settle();
        m_window.reset();
        settle();
    }

    // Both widths run with the default leaving and with a handler of the page's own, as the header
    // may show another control when the window is narrow.
    void backControlLeavesAWindowPage_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("ownTap");  // the screen's own leaving, as the label screens have
        QTest::newRow("1280") << 1280 << false;
        QTest::newRow("1280, own tap") << 1280 << true;
        QTest::newRow("449") << 449 << false;
        QTest::newRow("449, own tap") << 449 << true;
    }

    void backControlLeavesAWindowPage() {
        QFETCH(int, width);
        QFETCH(bool, ownTap);
        m_window->resize(width, 720);
        // A panel page lies under the window page, so a back control that acted on the panels by
        // mistake would show as an empty stack below.
        auto *under = new HeaderedPage(QStringLiteral("list"));
        panel()->push(QStringLiteral("list"), under);
        settle();
        CustomBackButton::Params back;
        int ownTaps = 0;
        if (ownTap) {
            // A handler of the page's own has to do the leaving itself, hence the maybePop(). The
            // counter shows that one click runs it once.
            back.onTap = [this, &ownTaps] {
                ++ownTaps;
                m_nav->maybePop();
            };
        }
        NavRoute *route = pushWindowPage(QStringLiteral("designer"), back);
        HeaderedPage *page = pageOf(route);
        QVERIFY(page != nullptr && page->isVisible());
        QVERIFY(Navigator::windowPageOf(page) == route);
        QWidget *control = visibleBack(page->header);
        QVERIFY2(control != nullptr, "no back control shown");
        // The closed route may be deleted at once or later. The guard turns null in the first case
        // and reports an inactive route in the second, and both count as left.
        const QPointer<NavRoute> guard(route);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 10));
        settle();
        QVERIFY(guard.isNull() || !guard->isActive());
        QCOMPARE(ownTaps, ownTap ? 1 : 0);
        // The panels are as they were, and nothing offered to leave the application.
        QCOMPARE(panel()->stack().size(), 1);
        QVERIFY(under->isVisible());
        QCOMPARE(m_exitSheets, 0);
        QCOMPARE(m_nav->count(), 2);
    }

    // The shell's own header keeps acting on the panels.
    void shellHeaderStepsBackOnThePanels() {
        // The list lives inside the shell and is no window page of its own, so its back button has
        // no such page to close and works on the panels.
        QVERIFY(Navigator::windowPageOf(m_root) == nullptr);
        panel()->push(QStringLiteral("list"), new HeaderedPage(QStringLiteral("list")));
        settle();
        QTest::mouseClick(m_root->header->backButton(), Qt::LeftButton);
        settle();
        QVERIFY(panel()->stack().isEmpty());
        // With the panels empty, the same button now reaches the exit handler. It runs within the
        // click, so no settle() is needed before the check.
        QTest::mouseClick(m_root->header->backButton(), Qt::LeftButton);
        QCOMPARE(m_exitSheets, 1);
    }

    // The keys and modifiers are stored as int and cast back in the test. The mouse row leaves
    // both at 0, as its branch does not read them.
    void backKeysCloseTheTopOnly_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("mouse");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << false;
        QTest::newRow("mouse back") << 0 << 0 << true;
    }

    void backKeysCloseTheTopOnly() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, mouse);
        // One step back by the input of the current row, sent to the given widget. The settle()
        // finishes a closing before the next step starts.
        const auto back = [&](QWidget *at) {
            if (mouse) {
                QTest::mouseClick(at, Qt::BackButton);
            } else {
                QTest::keyClick(at, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            }
            settle();
        };
        auto *list = new HeaderedPage(QStringLiteral("list"));
        panel()->push(QStringLiteral("list"), list);
        settle();
        NavRoute *route = pushWindowPage(QStringLiteral("policies"));
        HeaderedPage *page = pageOf(route);
        const QPointer<NavRoute> pageRoute(route);
        // Opened from the page, so three things can now be closed in turn: the sheet, the window
        // page and the panel page.
        NavRoute *sheet = Util::showAdaptiveSheet(page, [](QWidget *parent) {
            auto *box = new QLabel(QStringLiteral("sheet"), parent);
            box->setMinimumSize(200, 120);
            return box;
        });
        settle();
        const QPointer<NavRoute> sheetRoute(sheet);
        QVERIFY(sheetRoute && sheetRoute->isCurrent());
        // The sheet first, with the field of the page under it focused before.
        back(sheet->content());
        QVERIFY(sheetRoute.isNull() || !sheetRoute->isActive());
        // One step must take one thing: the page under the sheet is still there.
        QVERIFY(pageRoute && pageRoute->isActive());
        // Then the page, from its focused field.
        page->field->setFocus();
        // The mouse row presses on the header and the key rows in the field. The cast gives both
        // arms of the conditional one type.
        back(mouse ? static_cast<QWidget *>(page->header) : page->field);
        QVERIFY(pageRoute.isNull() || !pageRoute->isActive());
        QVERIFY(list->isVisible());
        // Then the panel page, and then nothing: never the exit question.
        back(list->field);
        QVERIFY(panel()->stack().isEmpty());
        QVERIFY(m_root->isVisible());
        // Two more steps with nothing left to close. Unlike the header's button in
        // shellHeaderStepsBackOnThePanels(), they do not reach the exit handler.
        back(m_root->field);
        back(m_root);
        QCOMPARE(m_exitSheets, 0);
        QCOMPARE(m_nav->count(), 2);
    }

    // A back guard still decides, and a dialog that may not be dismissed stays.
    void guardsAndFixedDialogsRefuse() {
        NavRoute *route = pushWindowPage(QStringLiteral("wizard"));
        bool allow = false;
        // The guard reads the flag by reference, so the same route refuses the first Escape and
        // gives way to the second.
        route->setBackGuard([&allow] { return allow; });
        QTest::keyClick(pageOf(route)->field, Qt::Key_Escape);
        settle();
        QVERIFY(route->isActive());
        allow = true;
        QTest::keyClick(pageOf(route)->field, Qt::Key_Escape);
        settle();
        // The count is checked and not the route, which may be deleted by now.
        QCOMPARE(m_nav->count(), 2);

        NavRoute *busy = Util::showAdaptiveSheet(
            m_root, [](QWidget *parent) { return new QLabel(QStringLiteral("busy"), parent); }, {},
            {.barrierDismissible = false});
        settle();
        QTest::keyClick(busy->content(), Qt::Key_Escape);
        settle();
        QVERIFY(busy->isActive());
        // close() ends the sheet that Escape could not: the option holds back the user's
        // dismissal, not the code's.
        busy->close();
        settle();
    }

    // Enter that the field leaves alone runs the primary action of its form, in a page and
    // in a sheet; a page without one ignores it.
    void enterRunsThePrimaryAction() {
        NavRoute *route = pushWindowPage(QStringLiteral("sign in"));
        HeaderedPage *page = pageOf(route);
        int sent = 0;
        // The button counts its runs in sent, which the rest of the test compares after each
        // Enter. Marking it below is what lets Enter find it.
        auto *send =
            new MyButton(QStringLiteral("#000000"), QStringLiteral("Send OTP"),
                         QStringLiteral("#FFFFFF"), {.onclick = [&sent] { ++sent; }}, page);
        page->layout()->addWidget(send);
        PrimaryAction::mark(send);
        settle();
        page->field->setFocus();
        QTest::keyClick(page->field, Qt::Key_Return);
        QCOMPARE(sent, 1);
        // Return and the keypad's Enter are two different keys in Qt, so both are tried.
        QTest::keyClick(page->field, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(sent, 2);
        // The kit's own field hands Enter to the form unless its screen answers it.
        TextEditingController number;
        // The field gets the address of the local controller, so the page is closed and settled
        // before the test returns.
        auto *field = new FormTextField(&number, {}, {}, page);
        page->layout()->addWidget(field);
        settle();
        field->editor()->setFocus();
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QCOMPARE(sent, 3);
        QString answered;
        // From here on the field has a listener for submitted, and Enter goes to that: the
        // listener gets "98" and sent stays at 3.
        connect(field, &FormTextField::submitted, this,
                [&answered](const QString &text) { answered = text; });
        QTest::keyClicks(field->editor(), QStringLiteral("98"));
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QCOMPARE(answered, QStringLiteral("98"));
        QCOMPARE(sent, 3);
        // Set back to 2 for the checks below: Enter with the action hidden, Enter in the sheet and
        // Enter on the list must each leave it there.
        sent = 2;
        page->field->setFocus();
        // A hidden action is not run.
        send->hide();
        QTest::keyClick(page->field, Qt::Key_Return);
        QCOMPARE(sent, 2);
        send->show();

        QString connected;
        // The sheet brings a marked button of its own while the page's button is visible again
        // beneath it, so Enter has two candidates and must take the one in the sheet.
        NavRoute *sheet = Util::showAdaptiveSheet(page, [&connected](QWidget *parent) {
            auto *form = new QWidget(parent);
            auto *column = new QVBoxLayout(form);
            auto *ip = new QLineEdit(form);
            ip->setObjectName(QStringLiteral("ip"));
            auto *connect = new QPushButton(QStringLiteral("Connect"), form);
            // The local variable connect hides the inherited function, so the call needs its class
            // name.
            QObject::connect(connect, &QPushButton::clicked, form,
                             [ip, &connected] { connected = ip->text(); });
            PrimaryAction::mark(connect);
            column->addWidget(ip);
            column->addWidget(connect);
            return form;
        });
        settle();
        auto *ip = sheet->content()->findChild<QLineEdit *>(QStringLiteral("ip"));
        ip->setFocus();
        QTest::keyClicks(ip, QStringLiteral("192.168.1.40"));
        QTest::keyClick(ip, Qt::Key_Return);
        QCOMPARE(connected, QStringLiteral("192.168.1.40"));
        // The page's action under the sheet is not the sheet's.
        QCOMPARE(sent, 2);
        // The sheet closes before the page it was opened from.
        sheet->close();
        settle();
        route->close();
        settle();
        // The list has no marked action, and the page that had one is closed, so Enter finds
        // nothing to run.
        QTest::keyClick(m_root->field, Qt::Key_Return);
        QCOMPARE(sent, 2);
    }

    // The wheel over a closed combo box, spin box or slider in a scrolling form scrolls the
    // form and changes nothing; once the user clicked into it, it takes the wheel.
    void wheelScrollsTheFormNotItsChoices() {
        // The test does not install the guard itself; it relies on finding it in place and stops
        // here otherwise.
        QVERIFY(WheelGuard::installed());
        QWidget form;
        auto *outer = new QVBoxLayout(&form);
        auto *scroll = new QScrollArea(&form);
        scroll->setWidgetResizable(true);
        outer->addWidget(scroll);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        auto *combo = new QComboBox(body);
        combo->addItems({QStringLiteral("TSPL"), QStringLiteral("ESC/POS"), QStringLiteral("ZPL")});
        auto *spin = new QSpinBox(body);
        spin->setRange(0, 100);
        spin->setValue(50);
        auto *slider = new QSlider(Qt::Horizontal, body);
        slider->setRange(0, 100);
        slider->setValue(50);
        auto *other = new QLineEdit(body);
        column->addWidget(other);
        // The gaps of 300 and 1200 make the body far taller than the window of 400, so the bar has
        // room to move for each widget. wheelOver() sends its event straight to the widget, which
        // therefore need not be in view.
        column->addSpacing(300);
        column->addWidget(combo);
        column->addWidget(spin);
        column->addWidget(slider);
        column->addSpacing(1200);
        scroll->setWidget(body);
        form.resize(400, 400);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Focus is parked on the line edit, so none of the three widgets under the wheel holds it.
        other->setFocus();
        // With Qt::WheelFocus the wheel itself would give the box focus, and a focused box takes
        // the wheel.
        QVERIFY(combo->focusPolicy() != Qt::WheelFocus);
        for (QWidget *widget : std::initializer_list<QWidget *>{combo, spin, slider}) {
            const int before = scroll->verticalScrollBar()->value();
            wheelOver(widget, 1);
            QCOMPARE(combo->currentIndex(), 0);
            QCOMPARE(spin->value(), 50);
            QCOMPARE(slider->value(), 50);
            // The three values staying put is not enough: the bar must have moved as well, or the
            // wheel was merely swallowed. The class name tells which widget failed.
            QVERIFY2(scroll->verticalScrollBar()->value() > before,
                     widget->metaObject()->className());
            // Back to the top, so the next widget is measured from the same place.
            scroll->verticalScrollBar()->setValue(0);
        }
        // Focus stands in for the user's click: the same step now moves the box from index 0 to 1.
        combo->setFocus();
        wheelOver(combo, 1);
        QCOMPARE(combo->currentIndex(), 1);
        // Outside a scroll area the wheel is the widget's as before.
        QComboBox alone;
        alone.addItems({QStringLiteral("a"), QStringLiteral("b")});
        alone.show();
        wheelOver(&alone, 1);
        QCOMPARE(alone.currentIndex(), 1);
    }

    // A sheet taller than the window scrolls its fields, and its button stays inside.
    void tallSheetKeepsItsButtonInView_data() {
        // A width of 1280 gives the dialog form and 449 the bottom sheet.
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("449x800") << QSize(449, 800);
    }

    void tallSheetKeepsItsButtonInView() {
        QFETCH(QSize, size);
        m_window->resize(size);
        settle();
        NavRoute *sheet = Util::showAdaptiveSheet(m_root, [](QWidget *parent) {
            auto *form = new QWidget(parent);
            auto *column = new QVBoxLayout(form);
            auto *scroll = new SheetScrollArea(form);
            auto *body = new QWidget;
            auto *fields = new QVBoxLayout(body);
            // Fourteen fields of at least 60 need 840 before any spacing, more than either window
            // height, 720 or 800.
            for (int i = 0; i < 14; ++i) {
                auto *field = new QLineEdit(body);
                field->setMinimumHeight(60);
                fields->addWidget(field);
            }
            scroll->setWidget(body);
            // The scroll area takes the stretch and gives up height when the window is short. The
            // button is added after it, outside the scrolled body, and so does not scroll away
            // with the fields.
            column->addWidget(scroll, 1);
            auto *save = new QPushButton(QStringLiteral("Save"), form);
            save->setObjectName(QStringLiteral("save"));
            column->addWidget(save);
            return form;
        });
        settle();
        auto *save = sheet->content()->findChild<QPushButton *>(QStringLiteral("save"));
        // Mapped to window coordinates, so that the whole button, not just its corner, is compared
        // with the window's area.
        const QRect inWindow(save->mapTo(m_window.get(), QPoint()), save->size());
        QVERIFY2(m_window->rect().contains(inWindow),
                 qPrintable(QString::number(inWindow.bottom())));
        auto *scroll = sheet->content()->findChild<SheetScrollArea *>();
        // Proves that the fields really overflow; without this the test would also pass with a
        // form that simply fits.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        bool saved = false;
        connect(save, &QPushButton::clicked, this, [&saved] { saved = true; });
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(saved);
        sheet->close();
        settle();
    }

    // A snack bar stands above a page's bottom button.
    void snackBarClearsTheBottomButton() {
        NavRoute *route = pushWindowPage(QStringLiteral("editor"));
        HeaderedPage *page = pageOf(route);
        auto *save = new QPushButton(QStringLiteral("Save"), page);
        // The button is the last thing in the page's column, after the stretch, and so lies at the
        // bottom, where a snack bar would otherwise cover it.
        save->setMinimumHeight(48);
        page->layout()->addWidget(save);
        settle();
        // The host belongs to the window and not to the page, so the bar is searched for from the
        // window down.
        NoticeHost *host = NoticeHost::forWindow(m_window.get());
        host->showSnackBar(QStringLiteral("Bill saved"), {}, 5000, true);
        settle();
        auto *bar = m_window->findChild<QWidget *>(QStringLiteral("snackBar"));
        QVERIFY(bar != nullptr && bar->isVisible());
        const QRect button(save->mapTo(m_window.get(), QPoint()), save->size());
        QVERIFY(!bar->geometry().intersects(button));
        route->close();
        settle();
    }
};

QTEST_MAIN(LeavingPagesTest)
#include "test_leaving_pages.moc"

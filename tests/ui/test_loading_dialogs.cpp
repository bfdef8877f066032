/*
 * Checks the loading dialogs, adaptive sheets and popups that open as routes above a page: how
 * they are sized and painted, what may close them, and which result they hand back. Each test but
 * the one for the overlay's contrast works on a Navigator with a single screen, opens something
 * above it and then tries taps, keys, drags or a LoadingHandle on it. Geometry and open state are
 * mostly read straight after the call, while results are read after settle(). Where the look
 * matters, the window is grabbed and its pixels are compared.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

#include "dashboard/TextContrast.h"
#include "shared/WidgetWaits.h"
#include "support/ResultProbe.h"
#include "ui/AdaptiveSheet.h"
#include "ui/AnimatedSheet.h"
#include "ui/Dialogs.h"
#include "ui/ModalLayer.h"
#include "ui/Navigator.h"
#include "ui/PellumoLoadingOverlay.h"
#include "ui/PellumoMark.h"

namespace {

// Opaque on purpose: square corners of the content would show if the sheet did not round them off,
// which the corner check in adaptiveSheetFormFollowsTheWindowWidth() relies on.
QWidget *sheetContent(QWidget *parent, int height = 150) {
    auto *content = new QLabel(QStringLiteral("sheet"), parent);
    content->setObjectName(QStringLiteral("sheetContent"));
    content->setMinimumHeight(height);
    content->setAutoFillBackground(true);
    return content;
}

// Asks for more room than it needs, as a long scrolling form does.
class RoomyContent : public QWidget {
public:
    RoomyContent(QSize hint, QWidget *parent = nullptr) : QWidget(parent), m_hint(hint) {
        setAutoFillBackground(true);
    }
    QSize sizeHint() const override { return m_hint; }
    // A minimum of zero lets a sheet squeeze the content below its hint, so the size it ends up
    // with is the sheet's own limit.
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    QSize m_hint;
};

// Null if the route's layer is of another kind. Callers use the result unchecked, so it is meant
// for routes opened as dialogs or sheets.
ModalLayer *layerOf(NavRoute *route) {
    return qobject_cast<ModalLayer *>(route->layer());
}

// The point lies near the layer's top left corner, clear of a centred dialog and of a sheet at the
// bottom edge.
void tapOutside(NavRoute *route) {
    QTest::mouseClick(route->layer(), Qt::LeftButton, {}, {3, 3});
}

// A press on the content, a drag down by dy over the given time, a release.
void dragDown(QWidget *content, int dy, int ms) {
    const QPointF start(content->width() / 2.0, 10);
    // The event goes straight to the content and is handled before send() returns. The global
    // position is worked out anew each time, so it follows the content if that has moved.
    auto send = [content](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, content->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(content, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The pace of the drag itself: a busy machine only makes it slower.
    QTest::qWait(ms);
    send(QEvent::MouseMove, start + QPointF(0, dy), Qt::LeftButton);
    // The second move repeats the same point after another wait, so the pointer rests before the
    // release and distance decides, not speed. A drag thus lasts at least twice ms: 200 for the
    // callers' 100.
    QTest::qWait(ms);
    send(QEvent::MouseMove, start + QPointF(0, dy), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPointF(0, dy), Qt::NoButton);
}

}  // namespace

// A test starts with one page, so a count of 1 later means that nothing is left above the screen.
class LoadingDialogsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Navigator> m_nav;
    QWidget *m_screen = nullptr;

private Q_SLOTS:
    void init() {
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(1000, 700);
        m_nav->pushPage(
            "/", [this](QWidget *parent) { return m_screen = new QLabel("screen", parent); });
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    void cleanup() {
        m_nav.reset();
        settle();
    }

    void theLoadingDialogRefusesBackAndClosesByItsHandle() {
        const LoadingHandle handle = showLoading(m_screen);
        QVERIFY(handle.isOpen());
        NavRoute *dialog = handle.route();
        auto *box = dialog->content();
        QCOMPARE(box->size(), QSize(70, 70));
        QCOMPARE(box->geometry().center(), m_nav->rect().center());
        QCOMPARE(box->findChild<PellumoMark *>()->markSize(), 30.0);
        // Black with an alpha of 138 out of 255, about 54 percent.
        QCOMPARE(layerOf(dialog)->options().barrierColor, QColor(0, 0, 0, 138));

        // Three ways out are tried in turn: the navigator's back, a tap on the barrier and Escape.
        // The dialog must outlast them all, since it ends by its handle.
        QVERIFY(!m_nav->maybePop());
        tapOutside(dialog);
        QTest::keyClick(dialog->layer(), Qt::Key_Escape);
        QVERIFY(handle.isOpen());

        hideLoading(handle);
        QVERIFY(!handle.isOpen());
        QCOMPARE(m_nav->count(), 1);
        hideLoading(handle);  // a second time: the screen below stays
        QCOMPARE(m_nav->count(), 1);
    }

    void hidingLeavesTheSheetOpenedAboveTheDialog() {
        const LoadingHandle handle = showLoading(m_screen);
        ResultProbe sheetResult;
        // The sheet opens while the dialog is still up, so the dialog lies in the middle of three
        // routes when its handle is closed.
        NavRoute *sheet = Util::showAdaptiveSheet(
            m_screen, [](QWidget *parent) { return sheetContent(parent); },
            sheetResult.completion());
        hideLoading(handle);
        QVERIFY(!handle.isOpen());
        QVERIFY(sheet->isCurrent());
        // The screen and the sheet remain: hiding takes out the handle's own route and does not
        // pop the top one.
        QCOMPARE(m_nav->count(), 2);
        settle();
        // The settle() comes first, since a completion may arrive late; a count of 0 then shows
        // that the sheet was not closed along the way.
        QCOMPARE(sheetResult.calls(), 0);
    }

    void twoDialogsCloseOneByOne() {
        const LoadingHandle lower = showLoading(m_screen);
        const LoadingHandle upper = showLoading(m_screen);
        hideLoading(upper);
        QVERIFY(lower.isOpen());
        // The second call on a spent handle must do nothing. If it popped whatever is on top, the
        // lower dialog would go.
        hideLoading(upper);
        QVERIFY(lower.isOpen());
        hideLoading(LoadingHandle());  // a handle that never opened anything
        QVERIFY(lower.isOpen());
        hideLoading(lower);
        QCOMPARE(m_nav->count(), 1);
    }

    // 449 and 450 stand on either side of the switch between the two forms. A dialog is as wide as
    // the smaller of its maximum and the window less 48: 450 gives 402, 527 gives 479, and 1000
    // would leave 952, so the maximum of 480 or 600 holds.
    void adaptiveSheetFormFollowsTheWindowWidth_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("maxDialogWidth");
        QTest::addColumn<bool>("bottomSheet");
        QTest::addColumn<int>("contentWidth");
        QTest::newRow("449: bottom sheet") << 449 << 480 << true << 449;
        QTest::newRow("450: dialog, window less 48") << 450 << 480 << false << 402;
        QTest::newRow("527: still window less 48") << 527 << 480 << false << 479;
        QTest::newRow("1000: dialog, 480") << 1000 << 480 << false << 480;
        QTest::newRow("1000: dialog, 600") << 1000 << 600 << false << 600;
    }
    void adaptiveSheetFormFollowsTheWindowWidth() {
        QFETCH(int, windowWidth);
        QFETCH(int, maxDialogWidth);
        QFETCH(bool, bottomSheet);
        QFETCH(int, contentWidth);
        m_nav->resize(windowWidth, 700);
        NavRoute *sheet =
            Util::showAdaptiveSheet(m_screen, [](QWidget *parent) { return sheetContent(parent); },
                                    {}, {.maxDialogWidth = maxDialogWidth});
        const QRect box = sheet->content()->geometry();
        QCOMPARE(box.width(), contentWidth);
        QCOMPARE(layerOf(sheet)->options().placement == ModalOptions::Placement::Bottom,
                 bottomSheet);
        if (!bottomSheet) {
            // Round corners: the barrier shows in the corner of an opaque content.
            const QImage frame = m_nav->grab().toImage();
            // One pixel inside the corner must look like a point two pixels above the box, where
            // the barrier shows. The point 20 pixels in must differ, or the check would also pass
            // with no box drawn at all.
            QCOMPARE(frame.pixel(box.topLeft() + QPoint(1, 1)),
                     frame.pixel(box.topLeft() + QPoint(1, -2)));
            QVERIFY(frame.pixel(box.topLeft() + QPoint(20, 20)) !=
                    frame.pixel(box.topLeft() + QPoint(1, -2)));
        }
        if (bottomSheet) {
            // The bottom form sits flush with the window's lower edge and has no close icon; the
            // dialog is centred and has one.
            QCOMPARE(box.bottom(), m_nav->rect().bottom());
            QVERIFY(!sheet->content()->findChild<QAbstractButton *>("sheetCloseButton"));
        } else {
            QCOMPARE(box.center().x(), m_nav->rect().center().x());
            QVERIFY(sheet->content()->findChild<QAbstractButton *>("sheetCloseButton"));
        }
    }

    // A content that draws no background of its own, with or without a close button of
    // its own: either form shows it on the sheet's surface, not over the dimmed page, and
    // the dialog adds its close icon only when the content has none.
    void sheetsDrawTheirSurfaceAndOneCloseButton_data() {
        // The last column counts the buttons in the whole sheet. A dialog comes to 1 either way,
        // its own icon or the content's; a bottom sheet adds none, so it has 0 or just the
        // content's.
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("ownClose");
        QTest::addColumn<int>("closeButtons");
        QTest::newRow("dialog") << 1000 << false << 1;
        QTest::newRow("dialog, content closes") << 1000 << true << 1;
        QTest::newRow("bottom sheet") << 400 << false << 0;
        QTest::newRow("bottom sheet, content closes") << 400 << true << 1;
    }
    void sheetsDrawTheirSurfaceAndOneCloseButton() {
        QFETCH(int, windowWidth);
        QFETCH(bool, ownClose);
        QFETCH(int, closeButtons);
        m_nav->resize(windowWidth, 700);
        NavRoute *sheet = Util::showAdaptiveSheet(m_screen, [ownClose](QWidget *parent) {
            auto *content = new RoomyContent({300, 200}, parent);
            // Switched off again, so white in the picture can only come from the sheet's surface.
            content->setAutoFillBackground(false);
            if (ownClose) {
                auto *close = new QPushButton(QStringLiteral("x"), content);
                close->setObjectName(QStringLiteral("close"));
                close->setGeometry(250, 10, 30, 30);
            }
            return content;
        });
        settle();
        QVERIFY(widgetwaits::settled(sheet->content()));
        const auto buttons = sheet->content()->findChildren<QAbstractButton *>();
        QCOMPARE(int(buttons.size()), closeButtons);
        const QRect box = sheet->content()->geometry();
        const QImage frame = m_nav->grab().toImage();
        // Leaves a picture per row in the working directory, named after the row with dashes for
        // spaces, such as sheet-bottom-sheet.png.
        frame.save(QStringLiteral("sheet-%1.png")
                       .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        // The centre is clear of the close button in the corner. Without a surface the barrier
        // over the page would show here.
        QCOMPARE(QColor(frame.pixel(box.center())), QColor(Qt::white));
    }

    void dialogIsAtMostNineTenthsOfTheWindowHigh() {
        NavRoute *sheet = Util::showAdaptiveSheet(m_screen, [](QWidget *parent) {
            return new RoomyContent({300, 5000}, parent);
        });
        // Nine tenths of 700 is 630; the content asks for 5000 and is cut down to that.
        QCOMPARE(sheet->content()->height(), 630);
    }

    void barrierDismissibleOffKeepsBothFormsOpenToATap_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("bottom sheet") << 400;
        QTest::newRow("dialog") << 1000;
    }
    void barrierDismissibleOffKeepsBothFormsOpenToATap() {
        QFETCH(int, windowWidth);
        m_nav->resize(windowWidth, 700);
        // The row's width picks the form, and the same options must hold for both: neither a tap
        // nor Escape closes it, and no icon offers to.
        NavRoute *sheet =
            Util::showAdaptiveSheet(m_screen, [](QWidget *parent) { return sheetContent(parent); },
                                    {}, {.barrierDismissible = false, .showCloseButton = false});
        tapOutside(sheet);
        QTest::keyClick(sheet->layer(), Qt::Key_Escape);
        QVERIFY(sheet->isActive());
        QVERIFY(!sheet->content()->findChild<QAbstractButton *>("sheetCloseButton"));
    }

    void aBottomSheetClosesWhenDraggedDownFarEnough() {
        m_nav->resize(400, 700);
        // The option that refuses taps and Escape is set here too, and the long drag still closes
        // the sheet: it does not hold back dragging.
        NavRoute *sheet = Util::showAdaptiveSheet(
            m_screen, [](QWidget *parent) { return sheetContent(parent, 200); }, {},
            {.barrierDismissible = false});
        QWidget *content = sheet->content();
        dragDown(content, 40, 100);  // short and slow: springs back
        QVERIFY(sheet->isActive());
        // The content is back in its resting place as soon as the drag returns, so the second drag
        // starts from there.
        QCOMPARE(content->geometry(), layerOf(sheet)->contentRect());
        dragDown(content, 120, 100);  // past half its height
        QVERIFY(!sheet->isActive());
    }

    // A tap and the icon close without a value, which arrives as an invalid QVariant. The
    // completion still runs, and exactly once.
    void childBottomSheetHandsOverWhatItClosesWith_data() {
        QTest::addColumn<QString>("closer");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("content with a value") << "content" << QVariant("chosen");
        QTest::newRow("tap outside") << "tap" << QVariant();
        QTest::newRow("close icon") << "icon" << QVariant();
    }
    void childBottomSheetHandsOverWhatItClosesWith() {
        QFETCH(QString, closer);
        QFETCH(QVariant, expected);
        ResultProbe probe;
        auto *child = new QLabel("child");
        NavRoute *sheet = childbottomsheet(m_screen, child, probe.completion());
        // The child is made without a parent and ends up directly inside the animated sheet, which
        // is how the test gets at it.
        auto *animated = qobject_cast<AnimatedSheet *>(child->parentWidget());
        QVERIFY(animated != nullptr);
        QCOMPARE(animated->durationMs(), 1200);
        QCOMPARE(animated->anchor(), Qt::AlignBottom | Qt::AlignHCenter);
        if (closer == "content") {
            // The route is found from the child itself, so a form can close its sheet without
            // having been given the route.
            NavRoute::of(child)->close("chosen");
        } else if (closer == "tap") {
            tapOutside(sheet);
        } else {
            QTest::mouseClick(sheet->content()->findChild<QAbstractButton *>("sheetCloseButton"),
                              Qt::LeftButton);
        }
        // The sheet is inactive at once, while the result is read after settle().
        QVERIFY(!sheet->isActive());
        settle();
        QCOMPARE(probe.calls(), 1);
        QCOMPARE(probe.value(), expected);
    }

    // overshootAt is the part of the duration at which the scale is above 1: 144 ms of 1200 for
    // the sheet, 300 ms of 500 for the dialog. The anchor is stored as int and cast back to
    // Qt::Alignment in the test.
    void childPopupEntersScaledAndOpaqueAfterFortyPercent_data() {
        QTest::addColumn<bool>("asSheet");
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<qreal>("overshootAt");
        QTest::newRow("sheet") << true << 1200 << int(Qt::AlignBottom | Qt::AlignHCenter) << 0.12;
        QTest::newRow("dialog") << false << 500 << int(Qt::AlignCenter) << 0.6;
    }
    void childPopupEntersScaledAndOpaqueAfterFortyPercent() {
        QFETCH(bool, asSheet);
        QFETCH(int, durationMs);
        QFETCH(int, anchor);
        QFETCH(qreal, overshootAt);
        auto *child = new RoomyContent({600, 120});  // opaque, as most forms are
        NavRoute *popup = childPopup(m_screen, child, asSheet);
        auto *animated = qobject_cast<AnimatedSheet *>(popup->content());
        QVERIFY(animated != nullptr);
        QCOMPARE(animated->anchor(), Qt::Alignment(anchor));
        QCOMPARE(animated->durationMs(), durationMs);
        if (!asSheet) {
            // The child asks for 600, but the dialog form stays at 420.
            QCOMPARE(animated->width(), 420);
        }
        // Neither form closes from outside.
        tapOutside(popup);
        QTest::keyClick(popup->layer(), Qt::Key_Escape);
        QVERIFY(popup->isActive());

        QVariantAnimation *animation = animated->animation();
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        // Paused and then moved by hand, so each check sees an exact moment however slow the
        // machine is.
        animation->pause();
        animation->setCurrentTime(0);
        QCOMPARE(animated->currentScale(), 0.0);
        // A fifth of the way in, 240 ms or 100 ms, is half of the fade, which is complete at 0.4.
        animation->setCurrentTime(int(durationMs * 0.2));
        QVERIFY(animated->currentOpacity() > 0 && animated->currentOpacity() < 1);
        QVERIFY(!child->isVisible());  // a picture of it enters in its place
        {
            // Around the small picture the barrier shows, not a hole where the child is.
            animation->setCurrentTime(int(durationMs * 0.02));
            // At two hundredths, 24 ms or 10 ms, the picture is still much smaller than its box,
            // so the box's corner must match the barrier outside it.
            const QImage frame = m_nav->grab().toImage();
            const QRect box = animated->geometry();
            QCOMPARE(frame.pixel(box.topLeft() + QPoint(1, 1)),
                     frame.pixel(box.topLeft() + QPoint(1, -2)));
        }
        animation->setCurrentTime(int(durationMs * 0.4));
        QCOMPARE(animated->currentOpacity(), 1.0);
        animation->setCurrentTime(int(durationMs * overshootAt));
        QVERIFY2(animated->currentScale() > 1.0, "the curve passes its final size");
        animation->setCurrentTime(durationMs);
        QCOMPARE(animated->currentScale(), 1.0);
        QCOMPARE(animated->currentOpacity(), 1.0);
        // At the end the real child takes the place of its picture, at the full size of the sheet.
        QVERIFY(child->isVisible());
        QCOMPARE(child->size(), animated->size());
    }

    void pellumoLoadingOpensAfterThisTurnAndRefusesBack() {
        // The handle is given out before anything is open. The overlay comes up in a later turn of
        // the event loop, which settle() runs.
        const LoadingHandle handle = showPellumoLoading(m_screen);
        QVERIFY(!handle.isOpen());
        QCOMPARE(m_nav->count(), 1);
        settle();
        QVERIFY(handle.isOpen());
        auto *overlay = qobject_cast<PellumoLoadingOverlay *>(handle.route()->content());
        QVERIFY(overlay != nullptr);
        QCOMPARE(overlay->message(), QString("Setting up your Invoice"));
        // Unlike the 70 by 70 box of showLoading(), the overlay covers the whole window.
        QCOMPARE(overlay->geometry(), m_nav->rect());
        QCOMPARE(overlay->findChild<PellumoMark *>()->markSize(), 120.0);
        QVERIFY(layerOf(handle.route())->hasBackdrop());
        QVERIFY(!m_nav->maybePop());
        hideLoading(handle);
        QCOMPARE(m_nav->count(), 1);
    }

    // The message reads at 3:1 on the veil even over a black page, as a bill loading in
    // the dark theme leaves it.
    void pellumoMessageReadsOverADarkPage() {
        // A plain widget stands in for the page and no navigator is involved, so the overlay's
        // geometry is set by hand below.
        QWidget page;
        page.resize(400, 600);
        page.setAutoFillBackground(true);
        QPalette black = page.palette();
        black.setColor(QPalette::Window, Qt::black);
        page.setPalette(black);
        auto *overlay = new PellumoLoadingOverlay(QStringLiteral("Setting up your Bill"), &page);
        overlay->setGeometry(page.rect());
        page.show();
        QVERIFY(widgetwaits::laidOut(overlay));
        const QImage picture = page.grab().toImage();
        auto *message = overlay->findChild<QLabel *>(QStringLiteral("overlayMessage"));
        QVERIFY(message != nullptr);
        const QRect area(message->mapTo(&page, QPoint()), message->size());
        // The contrast is read from the pixels of the label's area, so it counts what the veil and
        // the black page really make together, not the colours that were asked for.
        const double ratio = textcontrast::read(picture.copy(area)).ratio;
        QVERIFY2(ratio >= 3.0, qPrintable(QString::number(ratio)));
    }

    void pellumoLoadingClosedOrOrphanedBeforeItOpensNeverOpens() {
        // Both cases depend on having no settle() between the request and the close, since the
        // overlay would open in it. Here the handle is closed first.
        const LoadingHandle early = showPellumoLoading(m_screen);
        hideLoading(early);

        NavRoute *page =
            m_nav->pushPage("page", [](QWidget *parent) { return new QLabel(parent); });
        // Here the page that asked is closed instead, and the handle is left alone: the pending
        // overlay must notice by itself that its page has gone.
        const LoadingHandle orphan = showPellumoLoading(page->content());
        page->close();
        settle();
        QVERIFY(!early.isOpen());
        QVERIFY(!orphan.isOpen());
        QCOMPARE(m_nav->count(), 1);
    }
};

QTEST_MAIN(LoadingDialogsTest)
#include "test_loading_dialogs.moc"

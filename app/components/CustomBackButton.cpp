/*
 * Shows a back button in two forms: a filled child button on wide windows, and a plain arrow
 * painted by the widget itself on narrow ones. relayout() switches between them when the widget is
 * shown or the width limit is crossed. Clicks on the child go to guardedBack(), or to tap() on a
 * window page, while the mouse handlers call tap() for the narrow arrow.
 */
#include "components/CustomBackButton.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "components/HeaderServices.h"
#include "components/MaterialIcon.h"
#include "components/RoundedConatiner.h"
#include "components/WindowWatch.h"
#include "core/container/AppGlobals.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/HexColor.h"
#include "core/theme/MaterialIcons.h"

// Held apart from the CustomAppBar member of the same name; introLocked() takes it as false until
// it is first read.
std::optional<bool> CustomBackButton::isLinkedDevice;

namespace {

bool mobile(const QWidget *context) {
    const HeaderServices &services = HeaderServices::current();
    if (services.isMobile) {
        return services.isMobile(context);
    }
    return context->window()->width() < 450;
}

}  // namespace

CustomBackButton::CustomBackButton(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params)) {
    setObjectName(QStringLiteral("CustomBackButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *arrow = new MaterialIcon(QStringLiteral("arrow_back"), 20, Qt::white);
    m_wide = new RoundedConatiner(30, {.child = arrow,
                                       .color = appPrimaryColor,
                                       .onclick =
                                           [this] {
                                               // Outside a window page the wide button goes
                                               // straight to guardedBack(), so the caller's onTap
                                               // is not used there.
                                               if (inWindowPage()) {
                                                   tap();
                                               } else {
                                                   guardedBack();
                                               }
                                           },
                                       .radius = 4});
    m_wide->setObjectName(QStringLiteral("CustomBackButtonWide"));
    m_wide->layout()->setAlignment(arrow, Qt::AlignCenter);
    static_cast<RoundedConatiner *>(m_wide)->followAccent();
    row->addWidget(m_wide);
    row->addSpacing(10);
    row->addStretch(1);
    setCursor(Qt::PointingHandCursor);
    // The stored sign-in kind is read once the button has been on screen for a frame.
    QTimer::singleShot(0, this, [] { isLinkedDevice = PrefUtils::getType().value_or(false); });
    relayout();
}

bool CustomBackButton::isWideLayout() const {
    return !mobile(this);
}

bool CustomBackButton::inWindowPage() const {
    return HeaderServices::inWindowPageOf(this);
}

bool CustomBackButton::showsOnWide() const {
    // A page on the window navigator has no other way out.
    return m_params.showOnWide || inWindowPage();
}

void CustomBackButton::relayout() {
    const bool wide = isWideLayout();
    // Stored before setFixedSize, which can bring on a resizeEvent at once; that handler compares
    // with m_lastWide and would otherwise call relayout() again.
    m_lastWide = wide;
    m_wide->setVisible(wide && showsOnWide());
    setFixedSize(sizeHint());
    update();
}

// The wide size is the button's 30 plus the 10 of spacing after it. When nothing shows on a wide
// window, the widget shrinks to zero and takes up no room.
QSize CustomBackButton::sizeHint() const {
    if (!isWideLayout()) {
        return QSize(24, 24);
    }
    return showsOnWide() ? QSize(40, 30) : QSize(0, 0);
}

void CustomBackButton::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (isWideLayout() != m_lastWide) {
        relayout();
    }
}

// Calls relayout() even at an unchanged width, since the widget may now sit on a window page,
// which changes showsOnWide().
void CustomBackButton::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    watchWindow(this, m_watchedWindow);
    relayout();
}

bool CustomBackButton::eventFilter(QObject *watched, QEvent *event) {
    // The button has a fixed size, so a window resize need not reach its own resizeEvent; the
    // window is watched instead.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize &&
        isWideLayout() != m_lastWide) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

bool CustomBackButton::introLocked() const {
    return HeaderServices::introLocked(isLinkedDevice.value_or(false));
}

// Offers the exit sheet when there is nothing to go back to or the intro is locked.
void CustomBackButton::guardedBack() {
    const HeaderServices &services = HeaderServices::current();
    if (services.canGoBack && services.canGoBack() && !introLocked()) {
        if (services.back) {
            services.back();
        }
        return;
    }
    if (services.showExitSheet) {
        services.showExitSheet(this);
    }
}

// Outside the wide panel layout, onTap replaces the default step completely: on a window page, a
// caller that sets it has to close the page itself.
void CustomBackButton::tap() {
    const bool windowPage = inWindowPage();
    if (isWideLayout() && !windowPage) {
        if (m_params.showOnWide) {
            guardedBack();
        }
        return;
    }
    if (m_params.onTap) {
        m_params.onTap();
        return;
    }
    if (windowPage) {
        HeaderServices::leaveWindowPageOf(this);
        return;
    }
    // Narrow layouts only step back: no intro lock, no exit sheet.
    const HeaderServices &services = HeaderServices::current();
    if (services.back) {
        services.back();
    }
}

void CustomBackButton::paintEvent(QPaintEvent *) {
    // The wide form is drawn by the child button, so the arrow must not be painted as well.
    if (isWideLayout()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(MaterialIcons::font(24));
    painter.setPen(HexColor(!m_params.color.isEmpty() ? m_params.color
                            : appIsDark               ? QStringLiteral("#FFFFFF")
                                                      : appPrimaryColor));
    painter.drawText(QRectF(0, 0, 24, qMax(24, height())), Qt::AlignCenter,
                     QString(MaterialIcons::codepoint(QStringLiteral("arrow_back_ios_new"))));
}

void CustomBackButton::mousePressEvent(QMouseEvent *event) {
    // Remembers only a left press in the narrow form. The event is accepted in either case, so it
    // does not travel on to the parent.
    m_pressed = event->button() == Qt::LeftButton && !isWideLayout();
    event->accept();
}

void CustomBackButton::mouseReleaseEvent(QMouseEvent *event) {
    const bool tapped = m_pressed && rect().contains(event->position().toPoint());
    // Cleared before tap(), which may close the page this button is on; after that call no member
    // is touched.
    m_pressed = false;
    event->accept();
    if (tapped) {
        tap();
    }
}

/*
 * Lays out a header 56 high from a leading part or gap, a back button, a title and actions, and
 * decides which of the first two show. relayout() applies the answers of showsLeading() and
 * showsBackButton(), which depend on the window's width, the page the header sits on and its
 * settings. It runs again on each show, when the watched window resizes, when the page scope
 * reports a change and after the stored device type is read. Taps on the back button go to
 * backTapped(), which tries the ways out in a fixed order.
 */
#include "components/CustomAppBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "components/HeaderServices.h"
#include "components/MaterialIcon.h"
#include "components/PanelPageScope.h"
#include "components/Regular.h"
#include "components/RoundedConatiner.h"
#include "components/WindowWatch.h"
#include "core/container/AppGlobals.h"
#include "core/preferences/PrefUtils.h"

// Empty until the first header's timer runs, and introLocked() takes empty as false. The timer of
// each later header writes it again.
std::optional<bool> CustomAppBar::isLinkedDevice;

namespace {

// The service decides if it is set; otherwise a window 449 wide counts as mobile and one 450 wide
// does not.
bool appBarMobile(const QWidget *context) {
    const HeaderServices &services = HeaderServices::current();
    return services.isMobile ? services.isMobile(context) : context->window()->width() < 450;
}

// The title text, tappable when asked to be.
class AppBarTitleText final : public QWidget {
public:
    AppBarTitleText(QWidget *content, std::function<void()> tap, QWidget *parent)
        : QWidget(parent), m_tap(std::move(tap)) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content, 1);
        if (m_tap) {
            setCursor(Qt::PointingHandCursor);
        }
    }

protected:
    // Acts on release inside the widget, so a press can be called off by moving out first.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            m_tap) {
            m_tap();
        }
    }

private:
    std::function<void()> m_tap;
};

}  // namespace

// Puts leading, the custom title and the actions into its own layouts and so becomes their owner.
// The order of the row is settled here; later only the visibility of its parts changes.
CustomAppBar::CustomAppBar(QWidget *leading, Params params, QWidget *parent)
    : QWidget(parent),
      m_leading(leading),
      m_backbuttonshowintablet(params.backbuttonshowintablet),
      m_onBack(std::move(params.onBack)) {
    setObjectName(QStringLiteral("CustomAppBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);

    if (m_leading) {
        m_leading->setParent(this);
        row->addWidget(m_leading, 0, Qt::AlignVCenter);
    } else {
        // Follows the same visibility rule as the leading part it stands in for.
        m_gap = new QWidget(this);
        m_gap->setObjectName(QStringLiteral("CustomAppBarLeadingGap"));
        m_gap->setFixedWidth(8);
        row->addWidget(m_gap);
    }

    auto *arrow = new MaterialIcon(QStringLiteral("arrow_back"), 20, Qt::white);
    m_back = new RoundedConatiner(30, {.child = arrow,
                                       .color = appPrimaryColor,
                                       .onclick = [this] { backTapped(); },
                                       .radius = 4});
    m_back->setObjectName(QStringLiteral("CustomAppBarBack"));
    // Filled with the accent of the moment, also after a live theme switch.
    static_cast<RoundedConatiner *>(m_back)->followAccent();
    m_back->layout()->setAlignment(arrow, Qt::AlignCenter);
    m_back->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    m_backGap = new QWidget(this);
    m_backGap->setObjectName(QStringLiteral("CustomAppBarBackGap"));
    m_backGap->setFixedWidth(10);
    row->addWidget(m_backGap);

    QWidget *titleContent = params.custom_title;
    if (titleContent == nullptr && !params.title.isEmpty()) {
        // Holds copies of the settings, since the lambda handed to followTheme outlives params.
        // The palette globals are read anew at each call.
        const auto look = [colour = params.title_color,
                           start = !params.title_center.value_or(false)] {
            return RegularParams{.color = !colour.isEmpty() ? colour
                                          : appIsDark       ? QStringLiteral("#FFFFFF")
                                                            : appPrimaryColor,
                                 .fontWeight = 600,
                                 .lines = 1,
                                 .start = start};
        };
        auto *text = new Regular(params.title, 14, look());
        // A colour given by the caller stays fixed through a theme switch; only the default colour
        // follows it.
        if (params.title_color.isEmpty()) {
            text->followTheme([look] { return Regular::styleOf(14, look()); });
        }
        text->setObjectName(QStringLiteral("CustomAppBarTitleText"));
        text->setAccessibleName(params.title);
        text->setAccessibleDescription(QStringLiteral("heading"));
        titleContent = text;
    }
    if (titleContent != nullptr) {
        m_title = new AppBarTitleText(titleContent, std::move(params.onclicktitle), this);
    } else {
        // Even without a title this widget takes the stretch, which keeps the actions at the right
        // end.
        m_title = new QWidget(this);
    }
    m_title->setObjectName(QStringLiteral("CustomAppBarTitle"));
    row->addWidget(m_title, 1, Qt::AlignVCenter);

    if (!params.actions.isEmpty()) {
        auto *box = new QWidget(this);
        box->setObjectName(QStringLiteral("CustomAppBarActions"));
        auto *actionRow = new QHBoxLayout(box);
        actionRow->setContentsMargins(0, 0, 0, 0);
        for (QWidget *action : std::as_const(params.actions)) {
            actionRow->addWidget(action);
        }
        row->addWidget(box, 0, Qt::AlignVCenter);
    }

    // Read once the header has been on screen for a frame; every header then shares it.
    QTimer::singleShot(0, this, [this] {
        // The timer has this header as its context, so the call is dropped if the header is
        // destroyed first.
        isLinkedDevice = PrefUtils::getType().value_or(false);
        relayout();
    });
    relayout();
}

bool CustomAppBar::inWindowPage() const {
    return HeaderServices::inWindowPageOf(this);
}

bool CustomAppBar::showsLeading() const {
    // A window page keeps its own back control at every width.
    return appBarMobile(this) || m_backbuttonshowintablet || (m_leading && inWindowPage());
}

// Window pages are tested first because their rule ignores the width. On a wide window outside
// them, a pushed panel page gets no button from the header, while any other screen does, even
// beside a leading part.
bool CustomAppBar::showsBackButton() const {
    if (inWindowPage()) {
        // At every width, unless the leading part is the page's own back control.
        return !m_leading;
    }
    // A panel page (pushed, or the module page) fills a narrow window: without a back
    // control of its own it gets the header's, or the user could leave it only by a key.
    if (appBarMobile(this)) {
        return !m_leading && PanelPageScope::of(this) != nullptr;
    }
    return !PanelPageScope::isPushedOf(this);
}

void CustomAppBar::relayout() {
    const bool mobile = appBarMobile(this);
    const bool leading = showsLeading();
    if (m_leading) {
        m_leading->setVisible(leading);
    }
    if (m_gap != nullptr) {
        m_gap->setVisible(leading);
    }
    const bool back = showsBackButton();
    m_back->setVisible(back);
    // The title keeps its distance from a back button at every width.
    m_backGap->setVisible(!mobile || back);
}

// Looks the scope up anew, as the header may have moved to another page. The old scope is
// disconnected, or its changes would still cause a relayout here. An unchanged scope is not
// connected again, so repeated shows do not pile up connections.
void CustomAppBar::followScope() {
    PanelPageScope *scope = PanelPageScope::of(this);
    if (scope != m_scope) {
        if (m_scope) {
            disconnect(m_scope, nullptr, this, nullptr);
        }
        m_scope = scope;
        if (scope != nullptr) {
            connect(scope, &PanelPageScope::pushedChanged, this, &CustomAppBar::relayout);
        }
    }
    relayout();
}

bool CustomAppBar::introLocked() const {
    return HeaderServices::introLocked(isLinkedDevice.value_or(false));
}

// Tries the caller's onBack, then leaving the window page, then a step back on the panels, then
// the exit sheet; the first that applies ends the search. While the intro is locked, the step back
// is passed over and the exit sheet is offered if that service is set.
void CustomAppBar::backTapped() {
    if (m_onBack) {
        const auto back = m_onBack;  // may close this header's screen
        back();
        return;
    }
    if (HeaderServices::leaveWindowPageOf(this)) {
        return;
    }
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

QSize CustomAppBar::sizeHint() const {
    return QSize(QWidget::sizeHint().width(), 56);
}

// A header can be built before it has its final parent, so its window and page scope are looked up
// when it is shown.
void CustomAppBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    watchWindow(this, m_watchedWindow);
    followScope();
}

// The resize is only observed; returning the base class's result lets the window handle it as
// usual.
bool CustomAppBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void CustomAppBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}

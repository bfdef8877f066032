/*
 * Shows a server's health on eight tabbed pages and asks for new figures when a countdown runs
 * out. refresh() starts a request through CommonProvider, whose callback starts the countdown, and
 * tick() calls refresh() again at the end. F5 and a pull at the top of a page lead to the same
 * refresh(). Provider changes, theme changes and tab changes go through rebuild(), which makes all
 * pages anew from the reply the provider holds. Because of that, the selected tab and the scroll
 * positions are kept outside the pages.
 */
#include "settings/ServerHealth.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/WheelPull.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/ThemeNotifier.h"
#include "settings/ServerHealthPages.h"
#include "state/CommonProvider.h"
#include "ui/Shimmer.h"
#include "ui/Util.h"

using namespace serverhealth;

// Milliseconds per countdown step. It is read again whenever a countdown starts, so a new value
// applies from the next one. At 1000 the 60 steps take a minute.
int ServerHealth::tickMs = 1000;

namespace {

CommonProvider *healthSource() {
    return appContainer().read(commonProvider);
}

struct TabSpec {
    const char *label;
    const char *icon;
};
// The position in this table is the tab's index. The cases of buildPage() and the two loops up to
// 8 depend on the same order and count.
constexpr TabSpec kTabs[] = {{"Overview", "▦"}, {"CPU", "▣"},      {"Memory", "☰"},
                             {"Storage", "▤"},  {"Network", "⌔"},  {"Thermal", "🌡"},
                             {"Services", "⚙"}, {"Processes", "≣"}};

// One tab: its icon over its label, blue when active; the icon grows from 0.85 to full size
// on becoming active.
class ServerHealthTabItem final : public QWidget {
public:
    ServerHealthTabItem(int index, std::function<void()> onTap, QWidget *parent = nullptr)
        : QWidget(parent), m_index(index), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("HealthTab:") + QLatin1String(kTabs[index].label));
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 6, 12, 6);
        column->setSpacing(2);
        m_icon = new QLabel(QString::fromUtf8(kTabs[index].icon), this);
        m_icon->setAlignment(Qt::AlignCenter);
        // A fixed height keeps the label below from moving while the icon's font size changes
        // during the animation.
        m_icon->setFixedHeight(26);
        m_label = new QLabel(QLatin1String(kTabs[index].label), this);
        QFont font(QStringLiteral("monospace"));
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        m_label->setFont(font);
        m_label->setAlignment(Qt::AlignCenter);
        column->addWidget(m_icon);
        column->addWidget(m_label);
        setIconScale(1.0);
    }
    // Colours the tab for the selected index.
    void setSelectedIndex(int selectedIndex) {
        const QColor colour = m_index == selectedIndex ? accentBlue : textSecondary;
        for (QLabel *part : {m_icon, m_label}) {
            QPalette palette = part->palette();
            palette.setColor(QPalette::WindowText, colour);
            part->setPalette(palette);
        }
    }
    // Plays the growth of a tab that has just become active.
    void playActivation() {
        // A second activation during the first one must stop it, or two animations would set the
        // icon's size in turn.
        if (m_controller) {
            m_controller->stop();
        }
        m_controller = new QVariantAnimation(this);
        m_controller->setDuration(300);
        m_controller->setStartValue(0.85);
        m_controller->setEndValue(1.0);
        // This curve runs slightly past the end value and then returns, which gives the icon a
        // small bounce.
        m_controller->setEasingCurve(QEasingCurve::OutBack);
        connect(m_controller, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { setIconScale(value.toDouble()); });
        m_controller->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // An inactive icon is always drawn at full size.
    void stopActivation() {
        // Stopping leaves the icon at whatever size it had reached, so full size is set explicitly
        // afterwards.
        if (m_controller) {
            m_controller->stop();
        }
        setIconScale(1.0);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Releasing outside the tab does not count, so a press can be called off by moving away
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }

private:
    // The size is cut to whole pixels: 0.85 gives 18.7 and so 18, 1.0 gives 22. The lower bound of
    // 1 is there because a font does not accept a pixel size of zero or less.
    void setIconScale(double scale) {
        QFont font = m_icon->font();
        font.setPixelSize(std::max(1, static_cast<int>(22 * scale)));
        m_icon->setFont(font);
    }
    int m_index;
    std::function<void()> m_onTap;
    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
    // The animation deletes itself once stopped; the guarded pointer then turns null, so the
    // checks above do not touch a deleted object.
    QPointer<QVariantAnimation> m_controller;
};

// The tab bar's strip: as wide as the window, scrolling sideways when the tabs do not fit;
// the wheel turns it too, since it has no height to scroll.
class HealthTabStrip final : public QScrollArea {
public:
    explicit HealthTabStrip(QWidget *tabs) {
        setObjectName(QStringLiteral("HealthTabStrip"));
        setWidget(tabs);
        // Lets the tabs spread over a wide window. In a narrow one they keep their minimum width,
        // and the strip scrolls.
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Adds the scroll bar's height just when the tabs cannot fit, so the bar does not cover them.
    // Tabs that need 600 in a 400px viewport get the extra height; in an 800px one they do not.
    QSize sizeHint() const override {
        const QSize tabs = widget()->sizeHint();
        const bool overflows = widget()->minimumSizeHint().width() > viewport()->width();
        return {tabs.width(),
                tabs.height() + (overflows ? horizontalScrollBar()->sizeHint().height() : 0)};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        // Whether the tabs fit depends on the width, so the layout must ask for the height again
        // after a resize.
        updateGeometry();
    }
    void wheelEvent(QWheelEvent *event) override {
        QApplication::sendEvent(horizontalScrollBar(), event);
    }
};

}  // namespace

ServerHealth::ServerHealth(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ServerHealth"));
    // Without keyboard focus the page would not receive F5 in keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    m_palette = HealthPalette::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new QWidget();
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(Util::buildBrandRow());
    titleRow->addStretch(1);
    m_seconds = new QLabel();
    m_seconds->setObjectName(QStringLiteral("HealthSecondsLeft"));
    QFont secondsFont = m_seconds->font();
    secondsFont.setPixelSize(16);
    secondsFont.setWeight(QFont::DemiBold);
    m_seconds->setFont(secondsFont);
    column->addWidget(new CustomAppBar(new CustomBackButton({.showOnWide = true}),
                                       {.custom_title = title, .actions = {m_seconds}}));

    m_pagesHost = new QWidget();
    m_pages = new QStackedLayout(m_pagesHost);
    m_shimmer = new Shimmer(m_pagesHost, true);
    column->addWidget(m_shimmer, 1);

    m_tabs = new QWidget();
    m_tabs->setObjectName(QStringLiteral("HealthTabBar"));
    auto *strip = new QHBoxLayout(m_tabs);
    strip->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 8; ++i) {
        auto *tab = new ServerHealthTabItem(
            i, [this, i] { selectTab(i); }, m_tabs);
        // Stored as plain widgets and cast back in selectTab() and rebuild(); the casts hold
        // because the items put in here are all ServerHealthTabItem.
        m_tabItems.push_back(tab);
        strip->addWidget(tab, 1);
    }
    column->addWidget(new HealthTabStrip(m_tabs));

    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &ServerHealth::tick);
    connect(healthSource(), &CommonProvider::changed, this, &ServerHealth::rebuild);
    // Builds the pages from what the provider already holds, so there is something to show before
    // the first request is sent.
    rebuild();
    runAfterFirstFrame(this, [this] { refresh(); });
    // The pages are built with the colours of m_palette, so a theme change needs new pages and not
    // just a repaint.
    ThemeNotifier::followLater(this, [this] { rebuild(); });
}

ServerHealth::~ServerHealth() {
    m_timer.stop();
}

// A running countdown is left alone here; the callback restarts it from 60.
void ServerHealth::refresh() {
    healthSource()->getserverhealth(this, [this] { startCountdown(); });
}

// Stops the timer first, so a countdown already under way is replaced and does not run alongside
// the new one.
void ServerHealth::startCountdown() {
    m_timer.stop();
    m_secondsLeft = 60;
    rebuild();
    m_timer.start(tickMs);
}

// From 60, the first 59 ticks bring the number down to 1 and the 60th sends the request, so the
// countdown does not show 0. The label is set directly because rebuild() would replace all eight
// pages each second.
void ServerHealth::tick() {
    if (m_secondsLeft > 1) {
        --m_secondsLeft;
        m_seconds->setText(QString::number(m_secondsLeft));
        return;
    }
    m_timer.stop();
    refresh();
}

void ServerHealth::selectTab(int index) {
    // A tap on the current tab must not replay the animation, and an index outside the list would
    // break the lookups below.
    if (index == m_selectedTab || index < 0 || index >= int(m_tabItems.size())) {
        return;
    }
    // Has to come before m_selectedTab changes, since that still names the tab being left.
    static_cast<ServerHealthTabItem *>(m_tabItems[m_selectedTab])->stopActivation();
    m_selectedTab = index;
    // Brings the chosen page to the front and recolours the tabs.
    rebuild();
    static_cast<ServerHealthTabItem *>(m_tabItems[index])->playActivation();
}

void ServerHealth::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Makes the page for one tab index; 7 falls to the default case. The overview page is also told
// whether the provider holds a reply, because an empty object alone does not show that: a reply
// that is not a JSON object reaches it as an empty one with hasReply true.
QWidget *ServerHealth::buildPage(int index, const Json &reply) {
    const bool hasReply = healthSource()->serverHealth().has_value();
    switch (index) {
        case 0:
            return healthpages::buildOverviewPage(reply, hasReply, m_palette);
        case 1:
            return healthpages::buildCpuPage(reply, m_palette);
        case 2:
            return healthpages::buildMemoryPage(reply, m_palette);
        case 3:
            return healthpages::buildStoragePage(reply, m_palette);
        case 4:
            return healthpages::buildNetworkPage(reply, m_palette);
        case 5:
            return healthpages::buildThermalPage(reply, m_palette);
        case 6:
            return healthpages::buildServicesPage(reply, m_palette);
        default:
            return healthpages::buildProcessesPage(reply, m_palette);
    }
}

// Reads the palette, the loading state and the reply afresh, replaces all pages and then restores
// the selected tab. It can run at any time after the constructor has made the label, shimmer,
// stack and tabs it uses.
void ServerHealth::rebuild() {
    m_palette = HealthPalette::current();
    const bool loading = healthSource()->isHealthLoading();
    m_seconds->setText(QString::number(m_secondsLeft));
    // The countdown has no meaning while a request is loading, so it is hidden and the shimmer
    // runs instead.
    m_seconds->setVisible(!loading);
    m_shimmer->setShimmerEnabled(loading);

    // Keep each page's scroll position across rebuilds.
    std::vector<int> scrolls;
    // Always takes the first page, so the positions are gathered in tab order. A page that is not
    // a scroll area adds 0 to keep the indexes in step.
    while (m_pages->count() > 0) {
        QWidget *old = m_pages->widget(0);
        auto *area = qobject_cast<QScrollArea *>(old);
        scrolls.push_back(area != nullptr ? area->verticalScrollBar()->value() : 0);
        m_pages->removeWidget(old);
        // The old page lives on until the event loop deletes it. Without its name, a search by
        // object name finds just the new page.
        old->setObjectName(QString());
        old->deleteLater();
    }
    // Static because reply may refer to it, and both sides of the choice below must be lasting
    // objects for no copy to be made.
    static const Json empty = Json::object();
    const auto &kept = healthSource()->serverHealth();
    // The page builders receive an object in every case; no reply, or one of another JSON kind,
    // becomes the empty object.
    const Json &reply = kept && kept->is_object() ? *kept : empty;
    for (int i = 0; i < 8; ++i) {
        QWidget *built = buildPage(i, reply);
        m_pages->addWidget(built);
        if (auto *area = qobject_cast<QScrollArea *>(built)) {
            // Pulling down at the top of a page refreshes, as F5 does.
            WheelPull::attach(area, [this] { refresh(); });
            // On the first build there were no old pages, so there is no position to restore.
            if (i < int(scrolls.size())) {
                area->verticalScrollBar()->setValue(scrolls[i]);
            }
        }
    }
    // Taking the pages out has changed the stack's current index, so the selected tab has to be
    // set again.
    m_pages->setCurrentIndex(m_selectedTab);

    // The name selector limits the background and the top border to the bar itself; a bare rule
    // would also apply to the tabs inside it.
    m_tabs->setStyleSheet(QStringLiteral("#HealthTabBar{background:%1;border-top:1px solid %2;}")
                              .arg(appIsDark ? "#0F1117" : "#F8FAFC", appPrimaryColor));
    for (QWidget *tab : m_tabItems) {
        static_cast<ServerHealthTabItem *>(tab)->setSelectedIndex(m_selectedTab);
    }
}

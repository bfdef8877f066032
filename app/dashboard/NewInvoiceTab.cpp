/*
 * Hosts the sale bill editor behind a spinner and, on layouts that are not narrow, asks the panel
 * to show a product list beside it as a companion page. Construction only lays out the shell;
 * after the first frame startUp() hands a tab controller to the shared business state, and
 * rebuild() then swaps the spinner for the editor. Separately, show, resize, language and palette
 * events go through dependenciesChanged(), which queues one attach of the companion for a later
 * frame.
 */
#include "dashboard/NewInvoiceTab.h"

#include <QEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "dashboard/TabController.h"
#include "state/AddBusinesProvider.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"

namespace {

AddBusinesProvider *saleHostBusiness() {
    return appContainer().read(addBusinesProvider);
}

}  // namespace

// The closure captures no host and reads the business state when it runs, so the registration does
// not depend on a NewInvoiceTab being alive.
void NewInvoiceTab::registerPopAction() {
    const auto endScan = [] {
        AddBusinesProvider *business = saleHostBusiness();
        business->closeScan();
        business->stopListening();
    };
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    panel->setPopAction(QStringLiteral("NewInvoiceTab"), endScan);
    panel->setPopAction(QStringLiteral("PageName.NewInvoiceTab"), endScan);
}

NewInvoiceTab::NewInvoiceTab(bool showAppBar, bool companionBackButton, QWidget *parent)
    : QWidget(parent),
      m_showAppBar(showAppBar),
      m_companionBackButton(companionBackButton),
      m_body(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("NewInvoiceTab"));
    // Parts that name no colour of their own write in the theme's ink on the tab's ground.
    ThemePalette::follow(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_showAppBar) {
        m_header =
            new CustomAppBar(new CustomBackButton(), {.title = QStringLiteral("Invoice")}, this);
        column->addWidget(m_header);
    }
    auto *spinner = new QWidget(m_body);
    auto *centre = new QVBoxLayout(spinner);
    centre->addWidget(new Loading(60, spinner), 0, Qt::AlignCenter);
    // The first page added to a stacked widget becomes current, so the spinner shows at once; the
    // editor, added second, needs setCurrentWidget().
    m_body->addWidget(spinner);
    column->addWidget(m_body, 1);
    runAfterFirstFrame(this, [this] { startUp(); });
}

NewInvoiceTab::~NewInvoiceTab() = default;

void NewInvoiceTab::startUp() {
    AddBusinesProvider *business = saleHostBusiness();
    // Owned by the business state: the next host replaces it, this one leaving does not.
    auto *controller = new TabController(2, 0, business);
    business->setSaleTabController(controller);
    // Has to follow the hand-over: rebuild() returns without an editor while the business state
    // holds no controller.
    rebuild();
}

void NewInvoiceTab::rebuild() {
    if (!saleHostBusiness()->saleTabController() || m_editor) {
        return;
    }
    m_editor = ScreenRegistry::make(ScreenKey::InvoiceCreateBill{}, "NewInvoiceTab");
    m_body->addWidget(m_editor);
    m_body->setCurrentWidget(m_editor);
}

void NewInvoiceTab::dependenciesChanged() {
    // A burst of events, such as a show followed by several resizes, costs one attach: the first
    // sets the flag and the rest return here until the queued call has run.
    if (m_attachQueued || Responsive::isMobile(this)) {
        return;
    }
    m_attachQueued = true;
    runAfterFirstFrame(this, [this] {
        // Cleared before attaching, so an event raised during the attach can queue another round;
        // hasMasterCompanion() ends that round early once a companion is in place.
        m_attachQueued = false;
        _attachTabletPanes();
    });
}

void NewInvoiceTab::_attachTabletPanes() {
    // Tested again because a frame has passed: the host may have been hidden or narrowed since the
    // call was queued.
    if (!isVisible() || Responsive::isMobile(this)) {
        return;
    }
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    if (panel->hasMasterCompanion(this)) {
        return;
    }
    ScreenKey::InvoiceProductList list;
    list.business = saleHostBusiness()->selectedBusiness();
    list.pageType = PageType::SalesInvoice;
    list.backButton = m_companionBackButton;
    QWidget *companion = ScreenRegistry::make(list, "NewInvoiceTab companion");
    companion->setProperty("backButton", m_companionBackButton);
    // A host that is no panel page (a root screen) gets neither companion nor width.
    if (panel->setMasterCompanion(this, companion)) {
        panel->setDetailWidthFor(this);
    }
}

void NewInvoiceTab::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    dependenciesChanged();
}

void NewInvoiceTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    dependenciesChanged();
}

void NewInvoiceTab::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        dependenciesChanged();
    }
}

void NewInvoiceTab::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}

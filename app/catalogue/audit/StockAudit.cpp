/*
 * Builds the stock audit screen and keeps it in step with the business state. The constructor lays
 * out the figures, the tab switcher, the search box and the two tabs, then starts the loads after
 * the first frame. A change signal from the state leads to rebuild(), which refills the texts,
 * picks the page of each tab and tells the row models how many rows there are. The rows themselves
 * are painted by delegates that read m_shown and the state's log list. Typing filters the products
 * at once, while the log is asked for again after a pause. Static helpers turn stock and log rows
 * into titles, quantities and codes.
 */
#include "catalogue/audit/StockAudit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "catalogue/audit/AuditLook.h"
#include "catalogue/audit/AuditRowsView.h"
#include "catalogue/audit/SettleSheet.h"
#include "catalogue/itemlist/rules/ItemListRules.h"
#include "components/CustomBackButton.h"
#include "components/InvoiceCustomAppBar.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/theme/ThemeNotifier.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"

namespace {

// A label in one of the audit's colours, kept through theme changes.
QLabel *stockAuditLabel(const QString &text, int pixelSize, int weight, QColor (*colour)(),
                        QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    // The colour comes in as a function so the style can be worked out again for a new theme; a
    // stored QColor would keep the shade of the old one.
    ThemePalette::followStyle(label, [colour] {
        return QStringLiteral("color: %1; background: transparent;").arg(auditlook::css(colour()));
    });
    return label;
}

// A centred spinner or message filling the body of a tab.
QWidget *stockAuditCentred(QWidget *child, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    // The stretches of 1 above and 2 below put the child a third of the way down the free space:
    // of 300 spare pixels, 100 lie above it and 200 below.
    layout->addStretch(1);
    // The layout gives the child box as its parent, so a child made without a parent is owned from
    // here on.
    layout->addWidget(child, 0, Qt::AlignCenter);
    layout->addStretch(2);
    return box;
}

QListView *stockAuditList(QWidget *parent) {
    auto *view = new QListView(parent);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar counts pixels in this mode. The paging checks compare it with kPagingSlack,
    // which would mean rows if the list scrolled by item.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalScrollBar()->setSingleStep(24);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    // Rows may differ in height, so the view has to ask the delegate for the size of each one.
    view->setUniformItemSizes(false);
    view->setMouseTracking(true);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    view->viewport()->setAutoFillBackground(false);
    return view;
}

// Missing text counts as "0", but text that Decimal::parse refuses gives nothing, so the caller
// decides what an unreadable number means.
std::optional<Decimal> stockAuditNumber(const std::optional<QString> &text) {
    return Decimal::parse(text.value_or(QStringLiteral("0")).trimmed());
}

}  // namespace

// --- What the rows show

QString StockAudit::_productTitle(const StockListDatum &row) {
    // The trim removes the joining space when one part is missing: "Rice" without a variant gives
    // "Rice", not "Rice ".
    return (row.product_name.value_or(QString()) + QLatin1Char(' ') +
            row.variant_name.value_or(QString()))
        .trimmed();
}

Decimal StockAudit::_portalQty(const StockListDatum &row) {
    // Stock that is missing or unreadable counts as zero, so a row can always be shown and
    // compared.
    return stockAuditNumber(row.qty_on_hand).value_or(Decimal());
}

QString StockAudit::_fmtQty(const Decimal &value) {
    // The test looks at the unrounded value: 12.00 equals its truncation and prints as 12, while
    // 3.999 is not whole and goes on to be rounded to two decimals.
    if (value == Decimal::fromWhole(value.truncated())) {
        return QString::number(value.truncated());
    }
    return value.rounded(2).toString();
}

bool StockAudit::isAuditable(const StockListDatum &row) {
    // Only an explicit 2 in either field rules a row out. A missing field reads as 0 and leaves
    // the row auditable.
    return row.product_type.value_or(0) != 2 && row.is_inventory_manage.value_or(0) != 2;
}

QString StockAudit::codeLine(const StockListDatum &row) {
    const QString sku = row.sku.value_or(QString());
    // An SKU that is present but empty is treated like a missing one and falls through to the
    // barcode.
    if (!sku.isEmpty()) {
        return sku;
    }
    const QString barcode = itemlist::barcodeText(row.barcode);
    return barcode.isEmpty() ? QStringLiteral("-") : barcode;
}

QList<StockRow> StockAudit::_auditableProducts(const QList<StockRow> &rows, const QString &search) {
    const QString query = search.trimmed().toLower();
    QList<StockRow> out;
    for (const StockRow &row : rows) {
        // The null check has to come first, since isAuditable and the search below dereference the
        // row.
        if (!row || !isAuditable(*row)) {
            continue;
        }
        // Title, SKU and barcode are searched one by one, so a query cannot span two of them.
        // Product and variant name form one title, so "shirt red" finds the product "Shirt" with
        // the variant "Red". An empty query keeps each auditable row.
        if (query.isEmpty() || _productTitle(*row).toLower().contains(query) ||
            row->sku.value_or(QString()).toLower().contains(query) ||
            itemlist::barcodeText(row->barcode).toLower().contains(query)) {
            out << row;
        }
    }
    return out;
}

StockAudit::LogValues StockAudit::logValues(const StockLogDatum &row) {
    LogValues values;
    values.system = stockAuditNumber(row.system_qty).value_or(Decimal());
    values.actual = stockAuditNumber(row.actual_qty).value_or(Decimal());
    // The recorded difference wins when it can be read. It does not go through stockAuditNumber,
    // because a missing one would then become 0 and hide the computed value: system 10 and actual
    // 7 without a recorded difference give -3.
    const std::optional<Decimal> difference =
        row.difference_qty ? Decimal::parse(row.difference_qty->trimmed()) : std::nullopt;
    values.difference = difference ? *difference : values.actual - values.system;
    return values;
}

QString StockAudit::_shopId() {
    return appContainer().read(addBusinesProvider)->selectedBusinessId();
}

// --- The screen

StockAudit::StockAudit(QWidget *parent, TimerSource *timers)
    : QWidget(parent), m_state(appContainer().read(addBusinesProvider)) {
    // A source passed in stays the caller's and has to outlive the screen, whose destructor still
    // uses it. Without one the screen makes and owns its own, and m_timers points to that.
    if (timers == nullptr) {
        m_ownTimers = TimerSource::makeSystem();
        timers = m_ownTimers.get();
    }
    m_timers = timers;
    setObjectName(QStringLiteral("StockAudit"));
    setFocusPolicy(Qt::StrongFocus);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new InvoiceCustomAppBar(TranslateX::tr(QStringLiteral("Stock Audit")), false,
                                              {}, new CustomBackButton(), this));

    auto *body = new QWidget(this);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(16, 12, 16, 0);
    rows->setSpacing(12);
    column->addWidget(body, 1);

    // Figures.
    auto *stats = new QHBoxLayout();
    stats->setSpacing(10);
    // The order here fixes the meaning of m_stats: rebuild() writes the total to 0, the surplus to
    // 1 and the shortage to 2.
    const struct {
        const char *caption;
        QColor (*colour)();
    } figures[] = {{"Total Items", auditlook::blueInk},
                   {"Surplus (+)", auditlook::greenInk},
                   {"Shortage (-)", auditlook::redInk}};
    for (int i = 0; i < 3; ++i) {
        auto *card = new QFrame(body);
        card->setObjectName(QStringLiteral("StockAuditStat%1").arg(i));
        // The selector names this one card, so its border does not spread to the labels inside,
        // which are QFrames too. The first arg fills %1 with the index, and the two colours then
        // take %2 and %3.
        ThemePalette::followStyle(card, [i] {
            return QStringLiteral(
                       "#StockAuditStat%1 { background: %2; border: 1px solid "
                       "%3; border-radius: 10px; }")
                .arg(i)
                .arg(auditlook::css(auditlook::card()), auditlook::css(auditlook::line()));
        });
        auto *inside = new QVBoxLayout(card);
        inside->setContentsMargins(12, 10, 12, 10);
        inside->setSpacing(4);
        inside->addWidget(stockAuditLabel(QString::fromLatin1(figures[i].caption), 12, 400,
                                          auditlook::grey, card));
        m_stats[i] = stockAuditLabel(QStringLiteral("0"), 20, 600, figures[i].colour, card);
        inside->addWidget(m_stats[i]);
        stats->addWidget(card, 1);
    }
    rows->addLayout(stats);

    // Tabs.
    auto *switcher = new QFrame(body);
    switcher->setObjectName(QStringLiteral("StockAuditTabs"));
    ThemePalette::followStyle(switcher, [] {
        return QStringLiteral("#StockAuditTabs { background: %1; border-radius: 10px; }")
            .arg(auditlook::css(auditlook::fill()));
    });
    auto *segments = new QHBoxLayout(switcher);
    segments->setContentsMargins(4, 4, 4, 4);
    segments->setSpacing(4);
    for (int i = 0; i < 2; ++i) {
        m_tabButtons[i] = new QPushButton(switcher);
        m_tabButtons[i]->setObjectName(QStringLiteral("StockAuditTab%1").arg(i));
        m_tabButtons[i]->setCursor(Qt::PointingHandCursor);
        m_tabButtons[i]->setMinimumHeight(36);
        connect(m_tabButtons[i], &QPushButton::clicked, this, [this, i] { _switchTab(i); });
        segments->addWidget(m_tabButtons[i], 1);
    }
    rows->addWidget(switcher);

    // Search.
    auto *searchBox = new QFrame(body);
    searchBox->setObjectName(QStringLiteral("StockAuditSearch"));
    ThemePalette::followStyle(searchBox, [] {
        return QStringLiteral(
                   "#StockAuditSearch { background: %1; border: 1px solid "
                   "%2; border-radius: 10px; }")
            .arg(auditlook::css(auditlook::card()), auditlook::css(auditlook::line()));
    });
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 4, 8, 4);
    auto *glass = new MaterialIcon(QStringLiteral("search"), 20, auditlook::grey(), searchBox);
    glass->followThemeColor(auditlook::grey);
    searchRow->addWidget(glass);
    m_searchField = new QLineEdit(searchBox);
    m_searchField->setObjectName(QStringLiteral("StockAuditSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search Product or SKU..."));
    m_searchField->setFrame(false);
    m_searchField->setMinimumHeight(34);
    ThemePalette::followStyle(m_searchField, [] {
        return QStringLiteral("background: transparent; color: %1;")
            .arg(auditlook::css(auditlook::text()));
    });
    // textEdited reports only what the user types, not changes made by code, which is why the
    // clear button has to call _onSearchChanged itself.
    connect(m_searchField, &QLineEdit::textEdited, this, &StockAudit::_onSearchChanged);
    searchRow->addWidget(m_searchField, 1);
    auto *clear = new QPushButton(searchBox);
    clear->setObjectName(QStringLiteral("StockAuditClearSearch"));
    clear->setFlat(true);
    clear->setFixedSize(28, 28);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *cross = new MaterialIcon(QStringLiteral("close"), 18, auditlook::grey(), clear);
    cross->followThemeColor(auditlook::grey);
    // Without this the icon would catch the clicks meant for the button beneath it.
    cross->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres the 18 pixel icon in the 28 pixel button: (28 - 18) / 2 = 5.
    cross->move(5, 5);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_searchField->clear();
        _onSearchChanged(QString());
    });
    m_clearSearch = clear;
    searchRow->addWidget(clear);
    rows->addWidget(searchBox);

    m_tabs = new QStackedWidget(body);
    rows->addWidget(m_tabs, 1);

    // Product Stock tab.
    auto *productTab = new QWidget(m_tabs);
    auto *productColumn = new QVBoxLayout(productTab);
    productColumn->setContentsMargins(0, 0, 0, 0);
    productColumn->setSpacing(8);
    auto *productHeader = new QHBoxLayout();
    productHeader->addWidget(stockAuditLabel(QStringLiteral("Products Stock List"), 15, 600,
                                             auditlook::text, productTab));
    productHeader->addStretch(1);
    auto *settle = new QPushButton(QStringLiteral("+  Settle Stock"), productTab);
    settle->setObjectName(QStringLiteral("StockAuditSettleStock"));
    settle->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(settle, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border: none; border-radius: "
                   "8px; padding: 6px 12px; font-size: 12px; font-weight: 600; }")
            .arg(auditlook::css(auditlook::blue()));
    });
    connect(settle, &QPushButton::clicked, this, [this] { _openSettleSheet(nullptr); });
    productHeader->addWidget(settle);
    productColumn->addLayout(productHeader);
    m_productBody = new QStackedWidget(productTab);
    // The order in which the pages are added matters, as rebuildProducts() picks them by number: 0
    // is the spinner, 1 the empty message, 2 the list.
    m_productBody->addWidget(stockAuditCentred(new Loading(48), m_productBody));
    m_productBody->addWidget(stockAuditCentred(
        stockAuditLabel(QStringLiteral("No products found"), 14, 400, auditlook::grey, nullptr),
        m_productBody));
    m_products = stockAuditList(m_productBody);
    m_products->setObjectName(QStringLiteral("StockAuditProducts"));
    m_productModel = new AuditRowsModel(m_products);
    m_products->setModel(m_productModel);
    // The delegate keeps the address of m_shown, so that list is refilled in place and must remain
    // the same member.
    m_products->setItemDelegate(new AuditProductDelegate(&m_shown, m_products));
    // Mouse and wheel events of a list arrive at its viewport, so the filter is installed there
    // and not on the view.
    m_products->viewport()->installEventFilter(this);
    m_productBody->addWidget(m_products);
    productColumn->addWidget(m_productBody, 1);
    m_tabs->addWidget(productTab);

    // Audit Log tab.
    auto *logTab = new QWidget(m_tabs);
    auto *logColumn = new QVBoxLayout(logTab);
    logColumn->setContentsMargins(0, 0, 0, 0);
    logColumn->setSpacing(8);
    logColumn->addWidget(
        stockAuditLabel(QStringLiteral("Recent Audit Log"), 15, 600, auditlook::text, logTab));
    m_logBody = new QStackedWidget(logTab);
    // The pages follow the same numbering as on the product tab: 0 spinner, 1 empty state, 2 list.
    m_logBody->addWidget(stockAuditCentred(new Loading(48), m_logBody));
    // The empty state is a list of its own so that the pull still reaches it.
    auto *noRecords = stockAuditList(m_logBody);
    noRecords->setObjectName(QStringLiteral("StockAuditNoRecords"));
    noRecords->viewport()->installEventFilter(this);
    auto *noRecordsText =
        stockAuditLabel(QStringLiteral("No audit records"), 14, 400, auditlook::grey, noRecords);
    // This list never gets a model, so its scroll bar rests at 0 and a wheel turned up over it
    // passes the test in eventFilter.
    auto *noRecordsLayout = new QVBoxLayout(noRecords->viewport());
    noRecordsLayout->addStretch(1);
    noRecordsLayout->addWidget(noRecordsText, 0, Qt::AlignCenter);
    noRecordsLayout->addStretch(2);
    m_logBody->addWidget(noRecords);
    m_logs = stockAuditList(m_logBody);
    m_logs->setObjectName(QStringLiteral("StockAuditLogs"));
    m_logModel = new AuditRowsModel(m_logs);
    m_logs->setModel(m_logModel);
    // The log delegate reads the state's list directly, because the log is not filtered on this
    // side.
    m_logs->setItemDelegate(new AuditLogDelegate(&m_state->auditLogs(), m_logs));
    m_logs->viewport()->installEventFilter(this);
    m_logBody->addWidget(m_logs);
    logColumn->addWidget(m_logBody, 1);
    m_tabs->addWidget(logTab);

    connect(m_products->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &StockAudit::_onProductScroll);
    connect(m_logs->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &StockAudit::_onLogScroll);
    connect(m_state, &AddBusinesProvider::changed, this, &StockAudit::rebuild);
    ThemeNotifier::follow(this, [this] { styleTabs(); });
    // The signal above reports only later changes, so what the state already holds is shown by
    // this call. It has to follow the construction of both tabs, since it touches their models and
    // pages.
    rebuild();

    runAfterFirstFrame(this, [this] {
        // Not awaited: each fills the business state, and the screen follows it.
        m_state->getAuditSummary(this);
        // The log is loaded although the product tab opens first, because the caption of the
        // second tab shows its count.
        m_state->getAuditLogs(false, std::nullopt, this);
        m_state->loadAllAuditReasons(this);
        // Rows another screen already loaded are audited as they are.
        if (m_state->stockList().isEmpty()) {
            _loadProducts();
        }
    });
}

StockAudit::~StockAudit() {
    // The body of the destructor runs before m_ownTimers is released, so the source still exists
    // here. A source from outside may live on and would otherwise keep the pending call.
    m_timers->cancel(m_debounce);
}

void StockAudit::_loadProducts(bool loadMore) {
    m_state->getStock_list(loadMore, QStringLiteral("1"), _shopId(), this);
}

void StockAudit::_onProductScroll() {
    const QScrollBar *bar = m_products->verticalScrollBar();
    // Paging starts 200 pixels before the end: with a maximum of 1000, from a value of 800 on.
    if (m_products->model() == nullptr || bar->value() < bar->maximum() - kPagingSlack) {
        return;
    }
    // The scroll bar reports many values near the end, so a page under way or an exhausted list
    // must stop here, or one scroll would ask several times.
    if (m_state->stockListLoading() || m_state->stockListLoadingMore() ||
        !m_state->stockListHasMore()) {
        return;
    }
    _loadProducts(true);
}

void StockAudit::_onLogScroll() {
    const QScrollBar *bar = m_logs->verticalScrollBar();
    if (m_logs->model() == nullptr || bar->value() < bar->maximum() - kPagingSlack) {
        return;
    }
    // The business state refuses it while a page loads or when none is left.
    m_state->getAuditLogs(true, std::nullopt, this);
}

void StockAudit::_refreshLog() {
    m_state->getAuditSummary(this);
    // The current search goes along, so a refresh does not drop the filter.
    m_state->getAuditLogs(false, m_search, this);
}

void StockAudit::_switchTab(int index) {
    // m_tab indexes the two buttons and the two pages, so other values are turned away. Choosing
    // the current tab again neither restarts the animation nor loads the log.
    if (index == m_tab || index < 0 || index > 1) {
        return;
    }
    m_tab = index;
    // Made at the first switch and reused after that. It runs from 0 to 1 for either direction,
    // since styleTabs() works out which segment grows from m_tab.
    if (m_tabAnimation == nullptr) {
        m_tabAnimation = new QVariantAnimation(this);
        m_tabAnimation->setDuration(200);
        m_tabAnimation->setStartValue(0.0);
        m_tabAnimation->setEndValue(1.0);
        connect(m_tabAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) {
                    m_tabFill = value.toReal();
                    styleTabs();
                });
    }
    // A switch in the middle of a running fade starts over from 0, with m_tab already set to the
    // new segment.
    m_tabAnimation->stop();
    m_tabFill = 0;
    m_tabAnimation->start();
    if (m_tab == 1) {
        // Text typed on the product tab is not sent to the server, so the log is fetched with the
        // current search on arrival.
        m_state->getAuditLogs(false, m_search, this);
    }
    rebuild();
}

void StockAudit::_onSearchChanged(const QString &text) {
    // Has to be set before rebuild(), which filters the products by m_search.
    m_search = text;
    rebuild();
    // Each edit drops the call still waiting, so "so", "soa" and "soap" typed less than 400 ms
    // apart lead to one request, for "soap".
    m_timers->cancel(m_debounce);
    const QPointer<StockAudit> self(this);
    // The tab is checked when the pause ends, not when the text was typed, so leaving the log in
    // between sends nothing.
    m_debounce = m_timers->schedule(std::chrono::milliseconds(kSearchDelayMs), [self, text] {
        // Only the log is searched on the server; the product tab filters what it holds.
        if (self && self->m_tab == 1) {
            self->m_state->getAuditLogs(false, text, self);
        }
    });
}

NavRoute *StockAudit::_openSettleSheet(const StockRow &preselected) {
    // The row is captured by value, so the sheet's builder does not depend on the caller's
    // reference, which may point into m_shown, a list that rebuild() replaces.
    return Util::showAdaptiveSheet(
        this, [preselected](QWidget *parent) { return new SettleSheet(preselected, parent); });
}

QString StockAudit::statText(int index) const {
    return index >= 0 && index < 3 ? m_stats[index]->text() : QString();
}

QString StockAudit::logTabText() const {
    return m_tabButtons[1]->text();
}

QRect StockAudit::auditButtonRect(int row) const {
    // A row outside the model gives an invalid index, whose rectangle is empty, and the caller
    // then gets a null QRect.
    const QRect rect = m_products->visualRect(m_productModel->index(row, 0));
    return rect.isValid() ? AuditProductDelegate::auditButtonIn(rect) : QRect();
}

QWidget *StockAudit::productBody() const {
    return m_productBody->currentWidget();
}

QWidget *StockAudit::logBody() const {
    return m_logBody->currentWidget();
}

void StockAudit::rebuild() {
    const std::optional<StockAuditSummaryModle> &summary = m_state->auditSummary();
    const std::optional<StockAuditSummaryData> figures =
        summary ? summary->data : std::optional<StockAuditSummaryData>();
    // A missing summary, missing data and a missing figure all show as 0.
    m_stats[0]->setText(QString::number(figures ? figures->total_items.value_or(0) : 0));
    m_stats[1]->setText(QString::number(figures ? figures->surplus.value_or(0) : 0));
    m_stats[2]->setText(QString::number(figures ? figures->shortage.value_or(0) : 0));

    const std::optional<StockLogModel> &logModel = m_state->auditLogModel();
    const std::optional<qint64> total =
        logModel && logModel->data ? logModel->data->total : std::nullopt;
    m_tabButtons[0]->setText(QStringLiteral("Product Stock"));
    // The total reported with the log also counts rows not loaded yet: with a total of 57 and 20
    // rows held the caption reads "Audit Log (57)". Without a total, the rows held are counted.
    m_tabButtons[1]->setText(QStringLiteral("Audit Log (") +
                             QString::number(total ? *total : m_state->auditLogs().size()) +
                             QLatin1Char(')'));
    styleTabs();
    m_clearSearch->setVisible(!m_search.isEmpty());
    m_tabs->setCurrentIndex(m_tab);
    rebuildProducts();
    rebuildLogs();
}

void StockAudit::styleTabs() {
    // The fill moves over to the current segment; at rest m_tabFill is 1.
    const qreal fill = m_tabFill;
    for (int i = 0; i < 2; ++i) {
        // The two shares add up to 1: a quarter of the way through, the new segment has an opacity
        // of 0.25 and the old one 0.75. The text colour does not fade but changes at once with
        // m_tab.
        const qreal share = i == m_tab ? fill : 1.0 - fill;
        QColor background = auditlook::blue();
        background.setAlphaF(share);
        const bool current = i == m_tab;
        // HexArgb writes the opacity into the colour's name; the plain name would drop it and the
        // fade would not show.
        m_tabButtons[i]->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: "
                           "8px; font-size: 13px; font-weight: 600; }")
                .arg(background.name(QColor::HexArgb),
                     current ? QStringLiteral("white") : auditlook::css(auditlook::grey())));
    }
}

void StockAudit::rebuildProducts() {
    // Filled before setRows(), because the delegate and the click handling use row numbers as
    // positions in this list.
    m_shown = _auditableProducts(m_state->stockList(), m_search);
    // Loading is asked first, so an empty list that is still being fetched shows the spinner and
    // not "No products found".
    if (m_state->stockListLoading()) {
        m_productBody->setCurrentIndex(0);
    } else if (m_shown.isEmpty()) {
        m_productBody->setCurrentIndex(1);
    } else {
        m_productBody->setCurrentIndex(2);
    }
    // Runs whichever page is showing, so the model's count keeps matching m_shown.
    m_productModel->setRows(int(m_shown.size()), m_state->stockListLoadingMore());
}

void StockAudit::rebuildLogs() {
    const QList<StockLogDatum> &logs = m_state->auditLogs();
    if (m_state->auditLogsLoading()) {
        m_logBody->setCurrentIndex(0);
    } else if (logs.isEmpty()) {
        m_logBody->setCurrentIndex(1);
    } else {
        m_logBody->setCurrentIndex(2);
    }
    m_logModel->setRows(int(logs.size()), m_state->auditLogsLoadingMore());
}

bool StockAudit::eventFilter(QObject *watched, QEvent *event) {
    // The release position, indexAt and visualRect all use viewport coordinates, so no scroll
    // offset has to be added.
    if (watched == m_products->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_products->indexAt(mouse->position().toPoint());
        // The row is checked against m_shown as well as the model, since at() needs a position
        // inside the list.
        if (index.isValid() && index.row() < m_shown.size() &&
            AuditProductDelegate::auditButtonIn(m_products->visualRect(index))
                .contains(mouse->position().toPoint())) {
            _openSettleSheet(m_shown.at(index.row()));
            // The release is used up here, so the view does not handle the same click too.
            return true;
        }
    }
    // A wheel turned up at the top of the log is the desktop's pull to refresh.
    if (m_tab == 1 && event->type() == QEvent::Wheel) {
        // The spinner page is not a QListView, so the cast gives null and the wheel does nothing
        // while it shows.
        auto *view = qobject_cast<QListView *>(m_logBody->currentWidget());
        if (view != nullptr && watched == view->viewport()) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            if (wheel->angleDelta().y() > 0 && view->verticalScrollBar()->value() == 0) {
                _refreshLog();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StockAudit::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The colour is read at each paint, so a repaint is enough to take on a new theme.
    painter.fillRect(rect(), auditlook::background());
}

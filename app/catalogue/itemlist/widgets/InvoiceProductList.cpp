/*
 * Builds the item list page and links its search, cards and buttons to the shared
 * AddBusinesProvider. Rows flow from the state through the search index into the model, and a
 * delegate paints them; presses come back through onPart, which changes the state or opens a
 * picker. The state's change notice then leads either to a full rebuild, when the list itself is
 * another one, or to a repaint of the same rows. One quantity editor and one swipe row float over
 * the painted cards, so both are put away before the rows are replaced. Continue and Escape hand
 * the picks on, depending on the mode.
 */
#include "catalogue/itemlist/widgets/InvoiceProductList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/itemlist/rules/QuantityRules.h"
#include "catalogue/itemlist/rules/SerialPickerRules.h"
#include "catalogue/itemlist/widgets/CardSwipe.h"
#include "catalogue/itemlist/widgets/ItemListScreens.h"
#include "catalogue/itemlist/widgets/StockItemDelegate.h"
#include "catalogue/itemlist/widgets/StockItemModel.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/FocusOnOpen.h"
#include "components/LoadFailed.h"
#include "components/Loading.h"
#include "components/Nodata.h"
#include "components/QuantityField.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/ThemeNotifier.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppRoutes.h"
#include "ui/Dialogs.h"
#include "ui/MultiActionBottomSheet.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"
#include "ui/TranslateContextX.h"
#include "ui/Util.h"

using namespace itemlist;
using business::BillCartGroup;

namespace {

QColor itemListTheme() {
    const QColor colour(appPrimaryColor);
    // A configured text that names no valid colour falls back to this blue.
    return colour.isValid() ? colour : QColor(0x1f, 0x6f, 0xeb);
}

// The outlined form draws the accent as text and border, so it is first passed through readableOn
// against the ground it will stand on; the filled form carries white text on the accent itself.
QString itemListButtonStyle(const QColor &theme, bool filled) {
    return filled ? QStringLiteral(
                        "QPushButton{background:%1;color:white;border:none;"
                        "border-radius:14px;padding:4px 14px;}")
                        .arg(theme.name())
                  : QStringLiteral(
                        "QPushButton{background:%2;color:%1;border:1px solid %1;"
                        "border-radius:14px;padding:4px 14px;}")
                        .arg(ThemePalette::readableOn(
                                 theme, {ThemePalette::themed(Qt::white, QPalette::Base)})
                                 .name(),
                             ThemePalette::themed(Qt::white, QPalette::Base).name());
}

// The item's quantity as the full list holds it (the row's own when none matches).
qint64 itemListCartQuantity(const AddBusinesProvider &, const StockListDatum &item) {
    // The shown rows are the full list's own row objects, so the row's text is the list's.
    return cartQuantity(item.qtyController);
}

}  // namespace

// Without a timer source from the caller the page makes and owns a system one; a source passed in
// is only pointed to and has to outlive the page. The delegate asks contextFor on this page for
// what each card shows, so mode, layout and quantity are read when needed rather than stored per
// row.
InvoiceProductList::InvoiceProductList(std::optional<MybusinessDatum> business,
                                       std::optional<PageType> pageType, StockType stockMode,
                                       bool backButton, QWidget *parent, TimerSource *timers)
    : QWidget(parent),
      m_state(*appContainer().read(addBusinesProvider)),
      m_business(std::move(business)),
      m_pageType(pageType),
      m_mode(stockMode),
      m_backButton(backButton),
      m_ownTimers(timers == nullptr ? TimerSource::makeSystem() : nullptr),
      m_timers(timers == nullptr ? m_ownTimers.get() : timers),
      m_model(new StockItemModel(this)),
      m_delegate(new StockItemDelegate(
          *m_model, [this](const StockListDatum &item, int row) { return contextFor(item, row); },
          this)) {
    setObjectName(QStringLiteral("InvoiceProductList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);

    // Header: the kit's bar and back control, which follow the window's width. The sticker
    // choice is always a pushed page, so it always has its way back.
    CustomAppBarParams bar;
    bar.title = TranslateContextX::tr(this, QStringLiteral("product"));
    bar.title_center = true;
    // Asked for by its opener, the back shows on wide windows too (the picker beside a bill).
    bar.backbuttonshowintablet = m_backButton;
    // The sticker choice only picks among existing items, so it gets no add button.
    if (m_mode != StockType::GenerateBarcode) {
        auto *add = new QPushButton(QStringLiteral("+"), this);
        add->setObjectName(QStringLiteral("addProduct"));
        ThemePalette::followStyle(add, [] { return itemListButtonStyle(itemListTheme(), true); });
        connect(add, &QPushButton::clicked, this, &InvoiceProductList::onAddProduct);
        bar.actions = {add};
    }
    CustomBackButton *back = nullptr;
    if (m_backButton || m_mode == StockType::GenerateBarcode) {
        back = new CustomBackButton(
            {.onTap = [this] { goBack(); }, .color = {}, .showOnWide = m_backButton});
        back->setObjectName(QStringLiteral("backButton"));
    }
    auto *header = new CustomAppBar(back, std::move(bar), this);
    header->setObjectName(QStringLiteral("itemListHeader"));
    // A strip of the theme's ground, so its title reads on any page under it.
    ThemePalette::follow(header, Qt::transparent, QColor(0x1D, 0x26, 0x2C));
    header->setAutoFillBackground(true);
    column->addWidget(header);

    // Search row and layout toggle.
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    // The field a USB scanner types into: it has the keyboard as soon as the list opens.
    FocusOnOpen::prefer(m_search);
    m_search->setPlaceholderText(QStringLiteral("🔍 ") +
                                 TranslateContextX::tr(this, QStringLiteral("search")));
    ThemePalette::followStyle(m_search, [] {
        return QStringLiteral(
                   "QLineEdit{background:%1;color:%2;border:none;border-radius:10px;"
                   "padding:8px 10px;}")
            .arg(ThemePalette::themed(QColor(0xf2, 0xf4, 0xf7), QPalette::Base).name(),
                 ThemePalette::ink().name());
    });
    ThemePalette::follow(m_search);
    m_clearSearch = new QPushButton(QStringLiteral("✕"), this);
    m_clearSearch->setObjectName(QStringLiteral("clearSearch"));
    m_clearSearch->setFlat(true);
    m_clearSearch->hide();
    // Clearing goes through textChanged, so the button's hiding and the new filtering follow from
    // the handler below.
    connect(m_clearSearch, &QPushButton::clicked, m_search, &QLineEdit::clear);
    m_layoutToggle = new QPushButton(this);
    m_layoutToggle->setObjectName(QStringLiteral("layoutToggle"));
    ThemePalette::followStyle(m_layoutToggle,
                              [] { return itemListButtonStyle(itemListTheme(), false); });
    // The chips take the accent as they are made.
    ThemeNotifier::followLater(this, [this] { rebuildMenuChips(); });
    // Only a tap stores the choice. setGridView by itself leaves the preference alone, so code can
    // switch the layout without changing what the user chose.
    connect(m_layoutToggle, &QPushButton::clicked, this, [this] {
        setGridView(!m_grid);
        PrefUtils::setIsGridView(m_grid);
    });
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_clearSearch);
    searchRow->addWidget(m_layoutToggle);
    column->addLayout(searchRow);
    connect(m_search, &QLineEdit::returnPressed, this, &InvoiceProductList::onSearchSubmitted);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearSearch->setVisible(!text.isEmpty());
        rebuild();
        onSearchChanged();
    });

    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("menuChips"));
    m_chipsLayout = new QHBoxLayout(m_chips);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    m_chips->hide();
    column->addWidget(m_chips);

    // Body.
    m_body = new QStackedWidget(this);
    // The order of the pages is fixed: 0 blank, 1 loading, 2 no data, 3 the list, 4 failed. body
    // and refreshBody use these numbers, so a page inserted here has to be matched in both.
    m_body->addWidget(new QWidget(m_body));
    auto *loadingPage = new QWidget(m_body);
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addWidget(new Loading(48, loadingPage), 0, Qt::AlignCenter);
    m_body->addWidget(loadingPage);
    m_body->addWidget(new Nodata({}, m_body));
    m_view = new QListView(m_body);
    m_view->setObjectName(QStringLiteral("items"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    // Rows are laid out 200 at a time with the event loop running in between, so a long list does
    // not hold up the window.
    m_view->setLayoutMode(QListView::Batched);
    m_view->setBatchSize(200);
    // The cards lie on the page's ground: white in light, the dark theme's in dark.
    ThemePalette::follow(m_view);
    const auto ground = [view = m_view] {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, ThemePalette::themed(Qt::white, QPalette::Window));
        view->setPalette(palette);
    };
    ground();
    ThemeNotifier::follow(m_view, ground);
    m_body->addWidget(m_view);
    m_body->addWidget(new LoadFailed(
        QStringLiteral("Failed to load items"), [this] { getdata(); }, m_body));
    column->addWidget(m_body, 1);
    // Cards are painted, not built of widgets, so the delegate tells which part was pressed and
    // the page acts on it.
    connect(m_delegate, &StockItemDelegate::partPressed, this, &InvoiceProductList::onPart);
    m_swipe = new CardSwipe(*m_view, *m_delegate, *m_model,
                            {.theme = itemListTheme,
                             .edit =
                                 [this](const StockRow &row) {
                                     AppRoutes::gotoServiceAdd(this, QVariant::fromValue(row));
                                 },
                             .remove = [this](const StockRow &row) { onDelete(row); }},
                            this);
    // Only now: the filter hands the viewport's events to the swipe, and the view's first
    // palette change above would otherwise reach it before it exists.
    m_view->viewport()->installEventFilter(this);
    // Further pages are asked for only as the scroll position changes, not when rows arrive.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &InvoiceProductList::maybeLoadNextPage);

    // The typed quantity of a painted row: the kit's field alone, over the row's field.
    m_quantityEditor = new QuantityField(QuantityField::Entry::Typed,
                                         {.quantity = QStringLiteral("quantityEditor")},
                                         {.field = QSize(), .steps = false}, m_view->viewport());
    m_quantityEditor->hide();
    connect(m_quantityEditor, &QuantityField::typed, this, [this] {
        // Text set while no row is being edited must not reach the bill.
        if (m_editing) {
            applyTypedQuantity(m_state, *m_editing, m_quantityEditor->quantityText());
        }
    });
    connect(m_quantityEditor, &QuantityField::submitted, this,
            [this] { closeQuantityEditor(true); });
    // Leaving the field ends the editing without a submit. Both signals may come for one Return
    // key; the first takes m_editing and the second finds nothing to close.
    connect(m_quantityEditor->field(), &QLineEdit::editingFinished, this,
            [this] { closeQuantityEditor(false); });

    m_continue = new QPushButton(this);
    m_continue->setObjectName(QStringLiteral("continueBar"));
    m_continue->setText(TranslateContextX::tr(this, QStringLiteral("continue")) +
                        QStringLiteral("  ·  ") +
                        TranslateContextX::tr(this, m_mode == StockType::GenerateBarcode
                                                        ? QStringLiteral("makebarcode")
                                                        : QStringLiteral("addtobill")) +
                        QStringLiteral("  →"));
    ThemePalette::followStyle(m_continue, [] {
        return QStringLiteral(
                   "QPushButton{background:%1;color:white;border:none;"
                   "border-radius:10px;padding:12px;font-weight:bold;}")
            .arg(itemListTheme().name());
    });
    m_continue->hide();
    connect(m_continue, &QPushButton::clicked, this, &InvoiceProductList::onContinue);
    column->addWidget(m_continue);

    connect(&m_state, &AddBusinesProvider::changed, this, &InvoiceProductList::onStateChanged);

    // Opening: the layout preference without waiting, then after the first frame the first
    // page (unless the lists hold one) and the sticker choice reset.
    QTimer::singleShot(0, this, &InvoiceProductList::loadViewPreference);
    QTimer::singleShot(0, this, [this] {
        // A list already held by the state is shown as it is, without another request.
        if (m_state.displayedStockList().isEmpty()) {
            getdata();
        }
        // Ticks are kept when the sticker choice opens; goBack clears them on the way out.
        if (m_mode != StockType::GenerateBarcode) {
            m_state.clearSelection();
        }
    });
    // Runs now with the starting values, so view and model agree before the first paint, and
    // loadViewPreference repeats both steps with the stored layout.
    applyLayout();
    rebuild();
}

InvoiceProductList::~InvoiceProductList() {
    if (m_debounce != 0) {
        // The timer source may belong to the caller and go on running after the page is gone.
        m_timers->cancel(m_debounce);
    }
}

QString InvoiceProductList::posType() const {
    // A missing page type compares unequal to POS and so gives "2".
    return m_pageType == PageType::POS ? QStringLiteral("1") : QStringLiteral("2");
}

// Empty when no business is selected or the selected one has no id; onDelete relies on that to
// fall back to the page's own business.
QString InvoiceProductList::shopId() const {
    const auto &current = m_state.selectedBusiness();
    return current && current->business_id ? QString::number(*current->business_id) : QString();
}

void InvoiceProductList::getdata() {
    // The false asks for the first page; maybeLoadNextPage makes the same call with true to go on
    // from the rows already there.
    m_state.getStock_list(false, posType(), shopId(), this);
}

void InvoiceProductList::loadViewPreference() {
    m_grid = PrefUtils::getIsGridView();
    // refreshBody shows the list only once this is set, so the cards do not appear in one layout
    // and then jump to the other.
    m_layoutLoaded = true;
    applyLayout();
    rebuild();
}

void InvoiceProductList::setGridView(bool grid) {
    m_grid = grid;
    m_layoutLoaded = true;
    applyLayout();
    rebuild();
}

void InvoiceProductList::setMenuFilter(const QString &filter) {
    m_menuFilter = filter;
    // The filled chip is the one whose filter is active, so the chips are made again along with
    // the rows.
    rebuildMenuChips();
    rebuild();
}

// Leaves the shown rows alone, as the labels only name the choices and the active filter stays the
// same.
void InvoiceProductList::setMenuLabels(const QList<std::pair<QString, QString>> &labels,
                                       bool loading) {
    m_menuLabels = labels;
    m_menuLabelsLoading = loading;
    rebuildMenuChips();
}

// This can run from the click of one of these chips, by way of setMenuFilter. The old buttons are
// therefore hidden at once but deleted later, when their signal has been dealt with.
void InvoiceProductList::rebuildMenuChips() {
    while (QLayoutItem *item = m_chipsLayout->takeAt(0)) {
        if (QWidget *gone = item->widget()) {
            gone->hide();
            gone->deleteLater();
        }
        // Only the layout's entry is freed here; takeAt passes it to the caller, while the widget
        // is deleted separately above.
        delete item;
    }
    if (m_menuLabels.isEmpty() && !m_menuLabelsLoading) {
        m_chips->hide();
        return;
    }
    const QColor theme = itemListTheme();
    // The colour is captured by reference because the helper is used only within this call. The
    // click handler outlives it and so copies the filter.
    const auto chip = [this, &theme](const QString &text, const QString &filter) {
        auto *button = new QPushButton(text, m_chips);
        button->setObjectName(QStringLiteral("menuChip_") + filter);
        button->setStyleSheet(itemListButtonStyle(theme, m_menuFilter == filter));
        connect(button, &QPushButton::clicked, this, [this, filter] { setMenuFilter(filter); });
        m_chipsLayout->addWidget(button);
    };
    // While labels are loading, "All" stands beside an ellipsis, so the filter can already be
    // lifted.
    chip(QStringLiteral("All"), kAllMenuLabels);
    if (m_menuLabelsLoading) {
        m_chipsLayout->addWidget(new QLabel(QStringLiteral("…"), m_chips));
    } else {
        for (const auto &[id, name] : m_menuLabels) {
            chip(name, id);
        }
    }
    m_chipsLayout->addStretch(1);
    m_chips->show();
}

void InvoiceProductList::onSearchSubmitted() {
    const ItemListScreens::CodeEntry &entry = ItemListScreens::billCodeEntry();
    // Return does something only when items are being added to a bill and a code entry has been
    // set; blank text is passed over.
    if (m_mode != StockType::StockAdd || !entry || m_search->text().trimmed().isEmpty()) {
        return;
    }
    const QPointer<InvoiceProductList> self(this);
    const bool added = entry(this, m_search->text());
    // The code entry runs foreign code that may close this page, so the search field is touched
    // only if the page is still there.
    if (!self) {
        return;
    }
    // The next code a scanner types starts on an empty field; a code that named nothing
    // stays, selected, to be typed over.
    if (added) {
        m_search->clear();
    } else {
        m_search->selectAll();
    }
}

void InvoiceProductList::onSearchChanged() {
    // Each change cancels the timer before it, so a run of fast keystrokes ends in one delayed
    // rebuild. The direct rebuild in the textChanged handler has already run for the same text.
    if (m_debounce != 0) {
        m_timers->cancel(m_debounce);
    }
    QPointer<InvoiceProductList> self(this);
    m_debounce = m_timers->schedule(std::chrono::milliseconds(kSearchRebuildMs), [self] {
        if (self) {
            // Zero means no timer is pending; without this the next change or the destructor would
            // cancel one that has already fired.
            self->m_debounce = 0;
            self->rebuild();
        }
    });
}

const QList<StockRow> &InvoiceProductList::shownItems() const {
    return m_model->rows();
}

void InvoiceProductList::rebuild() {
    ++m_rebuilds;
    // The editor lies over a row that is about to move. Nothing is lost by not submitting, because
    // typed text was applied with each change.
    closeQuantityEditor(false);
    const QList<StockRow> &all = m_state.stockList();
    // The address and length of the full list are noted so that onStateChanged can tell a new list
    // from changed rows in the same one.
    m_listData = all.constData();
    m_listSize = all.size();
    m_swipe->drop();
    ItemQuery query;
    query.mode = m_mode;
    query.menuFilter = m_menuFilter;
    query.search = m_search->text();
    // The filtered rows are the state's own row objects, so a quantity changed there shows at the
    // next paint.
    m_model->setRows(m_index.filter(all, query), !m_grid);
    refreshBody();
}

void InvoiceProductList::onStateChanged() {
    // Any change may have renamed a row in place: the next search reads the rows again.
    m_index.rowsChanged();
    const QList<StockRow> &all = m_state.stockList();
    // A second page growing the list from 40 to 60 rows differs in size and rebuilds. Stepping one
    // row's quantity leaves address and size alone, so search result and scroll position are kept.
    if (all.constData() != m_listData || all.size() != m_listSize) {
        rebuild();
        return;
    }
    // Cart state only: the same rows drawn again, heights asked again (batch lines).
    m_model->refreshAll();
    m_view->doItemsLayout();
    // Comes after the new layout, because batch lines may have changed the heights and moved the
    // swiped card.
    m_swipe->follow();
    refreshBody();
}

// The reverse of the page numbers set in refreshBody; an unlisted index counts as Empty.
InvoiceProductList::Body InvoiceProductList::body() const {
    switch (m_body->currentIndex()) {
        case 1:
            return Body::Loading;
        case 2:
            return Body::Nodata;
        case 3:
            return Body::Items;
        case 4:
            return Body::Failed;
        default:
            return Body::Empty;
    }
}

// Loading comes before everything else, and a failure counts only while there are no rows, so a
// failed request does not take away a list already shown. The tests use the unfiltered list: a
// search without a match stays on the list page, not on the no-data one. Rows that arrive before
// the layout is known keep the blank page.
void InvoiceProductList::refreshBody() {
    int page = 0;
    if (m_state.stockListLoading()) {
        page = 1;
    } else if (m_state.stockList().isEmpty() && m_state.stockListFailed()) {
        page = 4;  // a list that could not be read is no empty list
    } else if (m_state.stockList().isEmpty()) {
        page = 2;
    } else if (m_layoutLoaded) {
        page = 3;
    }
    m_body->setCurrentIndex(page);
    m_delegate->setClosingRowBusy(m_state.stockListLoadingMore());
    m_continue->setVisible(continueBarShown());
}

bool InvoiceProductList::openedFromEditor() const {
    // Pushed above a bill editor it is the panel's top page; as the editor's companion it
    // is not.
    const std::optional<PanelPage> top = appContainer().read(panelNavProvider)->current();
    return m_mode == StockType::StockAdd && top && top->screen == this;
}

// When adding to a bill, the bar needs a narrow window or an opening from the editor, plus at
// least one row with a quantity above 0. For stickers one ticked row is enough, and in other modes
// it stays hidden. It reads displayedStockList, not the filtered rows, so a search does not hide
// it.
bool InvoiceProductList::continueBarShown() const {
    const QList<StockRow> &shown = m_state.displayedStockList();
    if (m_mode == StockType::StockAdd && (Responsive::isMobile(this) || openedFromEditor())) {
        return std::any_of(shown.cbegin(), shown.cend(), [](const StockRow &row) {
            return cartQuantity(row->qtyController) > 0;
        });
    }
    if (m_mode == StockType::GenerateBarcode) {
        return std::any_of(shown.cbegin(), shown.cend(),
                           [](const StockRow &row) { return row->isSelected.value_or(false); });
    }
    return false;
}

void InvoiceProductList::applyLayout() {
    // A swipe overlay is placed for the old layout and would lie in the wrong spot after the
    // change.
    if (m_swipe) {
        m_swipe->drop();
    }
    m_layoutToggle->setText(m_grid ? QStringLiteral("☰ List") : QStringLiteral("▦ Grid"));
    if (m_grid) {
        m_view->setViewMode(QListView::IconMode);
        m_view->setFlow(QListView::LeftToRight);
        m_view->setWrapping(true);
        m_view->setResizeMode(QListView::Adjust);
        m_view->setMovement(QListView::Static);
        // Tiles share one size, so the view need measure only one. The list layout turns this off
        // because batch lines give its rows different heights.
        m_view->setUniformItemSizes(true);
        m_view->setSpacing(0);
        // Every cell carries its gap after it, the last one's too: leave room for it.
        const qreal width = m_view->viewport()->width() - kGridGap - 1;
        const int tileWidth = int(gridTileWidth(width));
        m_delegate->setGridTile(QSize(tileWidth, gridTileHeight(m_mode)));
        // The cell is the tile plus its gap, and the view's own spacing is 0 so the gap is not
        // counted twice. The delegate gets the bare tile and paints only that.
        m_view->setGridSize(QSize(tileWidth + kGridGap, gridTileHeight(m_mode) + kGridGap));
    } else {
        m_view->setViewMode(QListView::ListMode);
        m_view->setFlow(QListView::TopToBottom);
        m_view->setWrapping(false);
        m_view->setUniformItemSizes(false);
        // An empty size takes the grid away, so each row again gets the height the delegate asks
        // for.
        m_view->setGridSize(QSize());
        m_view->setSpacing(2);
    }
}

void InvoiceProductList::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The answer depends on the window's width and on which panel page is on top, and either may
    // differ from what it was when the page was built.
    m_continue->setVisible(continueBarShown());
}

void InvoiceProductList::keyPressEvent(QKeyEvent *event) {
    // Escape takes the picks back to the editor that opened the list, as its done does.
    if (event->key() == Qt::Key_Escape && openedFromEditor() && !m_quantityEditor->isVisible()) {
        onContinue();
        return;
    }
    QWidget::keyPressEvent(event);
}

void InvoiceProductList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_grid) {
        applyLayout();
    }
    // A resize may cross the width at which the window counts as mobile.
    m_continue->setVisible(continueBarShown());
}

CardContext InvoiceProductList::contextFor(const StockListDatum &item, int) const {
    CardContext context;
    context.mode = m_mode;
    context.grid = m_grid;
    context.theme = itemListTheme();
    // A batch-tracked tile shows the larger of its batches' sum and the row's own text: batches of
    // 2 and 3 with the text 4 give 5, and with the text 7 they give 7. The list layout uses the
    // row's text alone.
    if (m_grid && isBatchTracked(item)) {
        qint64 sum = 0;
        for (const Batch &batch : item.batches) {
            sum += batch.selectedQty.value_or(0);
        }
        context.quantity = std::max(sum, itemListCartQuantity(m_state, item));
    } else {
        context.quantity = itemListCartQuantity(m_state, item);
    }
    return context;
}

// Uses the same context as the painting, so the rectangle is the one on screen. A row number the
// model does not know gives an empty one.
QRect InvoiceProductList::partRect(int row, CardHit part, qsizetype batch) const {
    const StockRow item = m_model->rowAt(row);
    if (!item) {
        return QRect();
    }
    const QRect card = m_view->visualRect(m_model->index(row));
    return cardPartRect(card, *item, contextFor(*item, row), part, batch);
}

void InvoiceProductList::maybeLoadNextPage() {
    // Grid layout loads no further pages from here.
    if (m_grid || m_model->rows().isEmpty()) {
        return;
    }
    const QRect viewport = m_view->viewport()->rect();
    QModelIndex last = m_view->indexAt(QPoint(viewport.center().x(), viewport.bottom() - 1));
    // No card lies at that point when the rows end above the viewport's bottom, so the last row
    // stands in.
    if (!last.isValid()) {
        last = m_model->index(m_model->rowCount() - 1);
    }
    int row = last.row();
    const QRect rect = m_view->visualRect(last);
    // A row counts once at least 80 % of it shows.
    if (rect.height() > 0 && rect.intersected(viewport).height() < rect.height() * 8 / 10) {
        --row;
    }
    // The loading flag goes into the decision, because scrolling calls this many times while one
    // request is under way.
    if (wantsNextPage(row, int(m_model->rows().size()), m_state.stockListLoading(),
                      m_state.stockListHasMore())) {
        m_state.getStock_list(true, posType(), shopId(), this);
    }
}

bool InvoiceProductList::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_view->viewport() && event->type() == QEvent::Resize && m_grid) {
        const int width = static_cast<QResizeEvent *>(event)->size().width();
        // The viewport can change width without the page doing so, as when a scroll bar appears.
        // Remembering the width keeps the new layout from setting off another one for the same
        // size.
        if (width != m_tileForWidth) {
            m_tileForWidth = width;
            applyLayout();
        }
    }
    if (watched == m_view->viewport() && !m_grid) {
        if (event->type() == QEvent::Resize) {
            m_swipe->follow();
        } else if (m_swipe->viewportEvent(event)) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InvoiceProductList::onPart(const StockRow &row, int, const CardPoint &point,
                                const QRect &rect) {
    // May be missing; Minus and Plus then do nothing for an item that would be stepped directly.
    const std::optional<qint64> id = BillCartGroup::rowId(*row);
    switch (point.hit) {
        case CardHit::Card:
            // In the stock editing mode a tap on the card itself has no effect, while its Add and
            // Edit parts still work.
            if (m_mode != StockType::StockEdit) {
                handleTap(row);
            }
            return;
        case CardHit::Add:
            handleTap(row);
            return;
        case CardHit::Minus:
            if (minusAction(*row) == QuantityAction::OpenSerialPicker) {
                ItemListScreens::openSerialPicker(this, row);
            } else if (id) {
                m_state.updateqty(*id, false);
            }
            return;
        case CardHit::Plus:
            if (plusAction(*row) == QuantityAction::OpenSerialPicker) {
                // The custom entry goes in before the picker opens, so the picker already finds it
                // on the row.
                serialStepperPlus(m_state, row);
                ItemListScreens::openSerialPicker(this, row);
            } else if (id) {
                m_state.updateqty(*id, true);
            }
            return;
        case CardHit::QuantityField:
            // A serial item's quantity is the count of its ticked units, so it is changed by
            // picking and not by typing.
            if (isSerialTracked(*row)) {
                ItemListScreens::openSerialPicker(this, row);
            } else {
                openQuantityEditor(row, rect);
            }
            return;
        case CardHit::UnitChip:
            openUnitPicker(row);
            return;
        case CardHit::Edit:
            onEdit(row);
            return;
        case CardHit::Checkbox:
            // Ticks are kept by stock id here, with 0 for a missing one, unlike the quantity
            // calls, which use the row id.
            m_state.toggleItemSelection(row->stock_id.value_or(0),
                                        !row->isSelected.value_or(false));
            return;
        case CardHit::BatchMinus:
        case CardHit::BatchPlus: {
            // The batch number comes from the painted position and is checked against the batches
            // the row holds now.
            if (point.batch < 0 || point.batch >= row->batches.size()) {
                return;
            }
            // The first selected unit is the one stepped in; with none selected the state gets
            // null.
            const Unit *unit = nullptr;
            for (const Unit &candidate : row->units) {
                if (candidate.selected) {
                    unit = &candidate;
                    break;
                }
            }
            m_state.changeBatchQty(row->batches[point.batch],
                                   point.hit == CardHit::BatchPlus ? 1 : -1, unit, *row);
            return;
        }
        case CardHit::BatchUnit:
            openBatchUnitPicker(row, point.batch);
            return;
        case CardHit::AddItem:
            openAddBatchPage(row);
            return;
        case CardHit::None:
            return;
    }
}

void InvoiceProductList::handleTap(const StockRow &row) {
    switch (addTapAction(*row)) {
        case QuantityAction::OpenSerialPicker:
            ItemListScreens::openSerialPicker(this, row);
            return;
        case QuantityAction::OpenBatchPicker:
            ItemListScreens::openBatchPicker(this, row);
            return;
        case QuantityAction::StepUp:
        // addTapAction does not answer StepDown; the case completes the switch and shares the step
        // up below.
        case QuantityAction::StepDown:
            break;
    }
    if (const std::optional<qint64> id = BillCartGroup::rowId(*row)) {
        m_state.updateqty(*id, true);
    }
}

void InvoiceProductList::openUnitPicker(const StockRow &row) {
    QList<qint64> ids;
    QHash<qint64, QString> names;
    for (const UniListDatum &unit : m_state.businessUnits()) {
        // The choice is made from the business's product units, not from the item's own, so one
        // the item lacks can be picked; the answer handler below deals with that.
        if (unit.is_for_product && unit.id) {
            ids.append(*unit.id);
            names.insert(*unit.id, unit.unit_name.value_or(QString()));
        }
    }
    std::optional<qint64> preselected;
    for (const Unit &unit : row->units) {
        if (unit.selected) {
            preselected = unit.unitId;
            break;
        }
    }
    QPointer<InvoiceProductList> self(this);
    AppRoutes::gotoAllDropdown<qint64>(
        this, ids, [names](const qint64 &id) { return names.value(id); },
        [self, row](const qint64 &id) {
            // The picker is answered later, when this page may be closed already.
            if (!self) {
                return;
            }
            for (const Unit &unit : row->units) {
                if (unit.unitId == id) {
                    if (const std::optional<qint64> rowId = BillCartGroup::rowId(*row)) {
                        self->m_state.selectUnitByIndex(*rowId, unit);
                    }
                    return;
                }
            }
            // Reached only when no unit of the item has the picked id, and the selection then
            // stays as it was.
            Util::showSnackBar(self, QStringLiteral("This unit is not configured for this item"));
        },
        preselected, TranslateContextX::tr(this, QStringLiteral("selectunit")));
}

void InvoiceProductList::openBatchUnitPicker(const StockRow &row, qsizetype batch) {
    if (row->units.isEmpty() || batch < 0 || batch >= row->batches.size()) {
        return;
    }
    // Indices are offered instead of ids, so units without an id can be chosen too.
    QList<qsizetype> indices;
    std::optional<qsizetype> preselected;
    for (qsizetype i = 0; i < row->units.size(); ++i) {
        indices.append(i);
        // The batch remembers its unit by short name only. If several units share that name, the
        // last one is preselected.
        if (row->units.at(i).unitShortName == row->batches.at(batch).selectedUnitName) {
            preselected = i;
        }
    }
    QPointer<InvoiceProductList> self(this);
    AppRoutes::gotoAllDropdown<qsizetype>(
        this, indices,
        [row](const qsizetype &i) { return row->units.at(i).unitName.value_or(QString()); },
        [self, row, batch](const qsizetype &i) {
            // Both indices are checked again because the row may have been given other batches or
            // units while the picker was open.
            if (self && batch < row->batches.size() && i < row->units.size()) {
                // Copied first, so the call does not depend on an element of the row it is
                // changing.
                const Unit unit = row->units.at(i);
                self->m_state.changeBatchUnit(*row, row->batches[batch], unit);
            }
        },
        preselected, TranslateContextX::tr(this, QStringLiteral("selectunit")));
}

void InvoiceProductList::openAddBatchPage(const StockRow &row) {
    Navigator *navigator = Navigator::of(this);
    if (navigator == nullptr || !row) {
        return;
    }
    QPointer<InvoiceProductList> self(this);
    navigator->pushPage(
        QStringLiteral("AddBatchPage"),
        [row](QWidget *) {
            return ScreenRegistry::make(ScreenKey::AddBatchPage{row},
                                        "InvoiceProductList Add Item");
        },
        Completion<QVariant>(this, [self, row](const QVariant &answer) {
            // Closing the page without saving answers something that is no stock row; it becomes a
            // null row and nothing is carried over.
            const StockRow saved =
                answer.canConvert<StockRow>() ? answer.value<StockRow>() : StockRow();
            if (self && saved) {
                carryBatchQuantities(self->m_state, *row, *saved);
                // The new batches are written into the existing row, which leaves the list's
                // address and size alone, so the state's notice alone would only repaint.
                self->rebuild();
            }
        }));
}

void InvoiceProductList::openQuantityEditor(const StockRow &row, const QRect &rect) {
    m_editing = row;
    // Two pixels are taken off each side, so a painted field of 60 by 30 gets an editor of 56 by
    // 26 and its outline stays visible.
    m_quantityEditor->setGeometry(rect.adjusted(2, 2, -2, -2));
    m_quantityEditor->setQuantityText(row->qtyController);
    m_quantityEditor->show();
    m_quantityEditor->field()->setFocus();
    m_quantityEditor->field()->selectAll();
}

void InvoiceProductList::closeQuantityEditor(bool submit) {
    if (!m_editing) {
        return;
    }
    // The row is taken out before anything else happens. Writing the quantity can lead to a
    // rebuild, and hiding the field ends its editing; both call this method again and then return
    // at the test above.
    const StockRow row = std::exchange(m_editing, nullptr);
    if (submit) {
        applySubmittedQuantity(m_state, *row, m_quantityEditor->quantityText());
    }
    m_quantityEditor->hide();
    // The painted quantity was covered by the editor and is drawn again with the new value.
    m_view->viewport()->update();
}

void InvoiceProductList::onAddProduct() {
    const auto &current = m_state.selectedBusiness();
    // A product can be added only once the business has a category mapping. Without one a question
    // comes up instead, and its Yes leads to the category page.
    if (current && !current->category_mappings.isEmpty()) {
        ItemListScreens::openProductSheet(this, m_business, m_mode, nullptr);
        return;
    }
    QPointer<InvoiceProductList> self(this);
    ActionItem yes;
    yes.title = QStringLiteral("Yes");
    yes.icon = QStringLiteral("check");
    yes.action = [self] {
        if (self) {
            appContainer()
                .read(panelNavProvider)
                ->push(QStringLiteral("ServiceCategory"),
                       ScreenRegistry::make(ScreenKey::ServiceCategory{}, "InvoiceProductList"));
        }
    };
    ActionItem no;
    no.title = QStringLiteral("No");
    no.icon = QStringLiteral("close");
    no.action = [] {};
    childbottomsheet(
        this, new MultiActionBottomSheet(
                  TranslateContextX::tr(this, QStringLiteral("businessmapalert")), {yes, no}));
}

void InvoiceProductList::onEdit(const StockRow &row) {
    // The row makes this an edit, where onAddProduct passes null. It also uses the state's current
    // business rather than the one the page was opened with.
    ItemListScreens::openProductSheet(this, m_state.selectedBusiness(), m_mode, row);
}

void InvoiceProductList::onDelete(const StockRow &row) {
    QPointer<InvoiceProductList> self(this);
    // The business the list shows, the current one: most openers hand the list none.
    QString businessId = shopId();
    if (businessId.isEmpty() && m_business && m_business->business_id) {
        businessId = QString::number(*m_business->business_id);
    }
    // Ids are turned into text now, so the confirmation works with the values of this moment; a
    // missing id goes over as empty text.
    const QString productId = row->productId ? QString::number(*row->productId) : QString();
    const QString variantId = row->variant_id ? QString::number(*row->variant_id) : QString();
    ItemListScreens::confirmDelete(this, [self, businessId, productId, variantId](QWidget *sheet) {
        if (!self) {
            return;
        }
        // The answer to the deletion comes later, and the sheet may have been closed by hand in
        // the meantime.
        QPointer<QWidget> confirmation(sheet);
        self->m_state.Product_Delete(businessId, self, productId, variantId,
                                     [confirmation](bool ok) {
                                         // A refusal keeps the confirmation for another try.
                                         if (ok && confirmation) {
                                             if (NavRoute *route = NavRoute::of(confirmation)) {
                                                 route->close();
                                             }
                                         }
                                     });
    });
}

void InvoiceProductList::onContinue() {
    PanelNavigationProvider *panels = appContainer().read(panelNavProvider);
    if (m_mode == StockType::StockAdd) {
        // The subtotal is brought up to date before the page goes, so the editor underneath finds
        // it ready.
        m_state.calulate_item_subtotal();
        panels->pop();
        return;
    }
    // Picked stickers go on to a further page on top of this one, so the way back leads to the
    // list again. In the remaining mode nothing happens.
    if (m_mode == StockType::GenerateBarcode) {
        panels->push(QStringLiteral("GenerateBarcode"),
                     ScreenRegistry::make(ScreenKey::GenerateBarcode{m_business},
                                          "InvoiceProductList Continue"));
    }
}

void InvoiceProductList::goBack() {
    if (m_mode == StockType::GenerateBarcode) {
        // Ticks live in the shared state, not in this page, so they would still be set when
        // another list opens.
        m_state.clearSelection();
    }
    appContainer().read(panelNavProvider)->back();
}

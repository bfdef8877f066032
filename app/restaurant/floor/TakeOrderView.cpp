/*
 * Draws the order-taking pane for the selected table and guest: header, guest strip, category
 * chips, search, menu and the bottom bar with total and action. The constructor builds the fixed
 * frame once, and refresh then fills it from RestroTableState, which holds the selection, the
 * filters and the orders. Clicks and typing go back to that state, so the widgets keep no order
 * data of their own. The strips and the bottom bar are remade on each refresh that has a guest to
 * show, while the menu is remade only when its signature differs from the last one.
 */
#include "restaurant/floor/TakeOrderView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "components/DotsLoadingIndicator.h"
#include "components/Loading.h"
#include "components/ThemePalette.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"
#include "restaurant/floor/MasonryLayout.h"
#include "restaurant/floor/MenuCards.h"
#include "restaurant/floor/RestroTableState.h"
#include "restaurant/rules/OrderTaking.h"
#include "restaurant/rules/RunningOrders.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/Responsive.h"

namespace {

const QString kGreen = QStringLiteral("#16A34A");

QIcon takeOrderSvg(const QString &name) {
    QSvgRenderer renderer(AppPaths::asset(QStringLiteral("assets/svg/") + name));
    // Drawn at 36 pixels and marked with a ratio of 2, so it covers 18 logical pixels, the icon
    // size refresh gives the toggle button. The ratio is set after painting, because setting it
    // earlier would change the painter's coordinates.
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

// A plus drawn from the icon face in the accent, for the "New Guest" chip.
QIcon takeOrderPlus(const QColor &color) {
    // The same doubling as in takeOrderSvg: 32 pixels become a 16-pixel icon that stays sharp on
    // dense screens. The glyph is drawn as text, so the pen colour is the icon's colour.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(MaterialIcons::font(32));
    painter.setPen(color);
    painter.drawText(pixmap.rect(), Qt::AlignCenter,
                     QString(MaterialIcons::codepoint(QStringLiteral("add"))));
    painter.end();
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

// Empties a layout for rebuilding. Taking item 0 until none is left needs no index, and nested
// layouts, such as the totals row of the bottom bar, are emptied first by recursion.
void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop because the rebuild may have been started by a
            // click on this very widget, which must outlive its own signal. Hiding it at once
            // keeps it from showing beside its replacement until then.
            w->hide();
            w->deleteLater();
        }
        if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        // A widget's item does not own the widget, so this frees only the item. For a nested
        // layout the item is the layout itself, and a stretch or spacing has nothing else to free.
        delete item;
    }
}

// The pane's accent on its own ground: the accent is black in the dark, so white there.
QString paneAccent() {
    return appIsDark ? QStringLiteral("white") : menucards::primaryColor();
}

// Text colour for a surface filled with paneAccent, such as a selected chip. It has to flip
// together with the accent: black on white in the dark theme, white on the primary colour
// otherwise.
QString paneInkOnAccent() {
    return appIsDark ? QStringLiteral("black") : QStringLiteral("white");
}

// Text colour for what sits directly on the pane or its bands. It is the reverse of
// paneInkOnAccent, so the two can't be swapped.
QString paneInk() {
    return appIsDark ? QStringLiteral("white") : QStringLiteral("black");
}

// Ground of the header box and of the kitchen button, set slightly apart from the pane around
// them.
QString paneBand() {
    return appIsDark ? QStringLiteral("#26323A") : QStringLiteral("#F7F8F9");
}

// Makes the pill used by both the guest strip and the category chips; the radius of 16 is half the
// fixed height of 32, which gives round ends. The colours are written into the style sheet here,
// so a chip doesn't follow a theme or selection change and has to be made again. The object name
// identifies the chip among its siblings.
QPushButton *menuChip(const QString &text, bool selected, const QString &name, QWidget *parent) {
    const QString primary = paneAccent();
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(name);
    chip->setFixedHeight(32);
    chip->setCursor(Qt::PointingHandCursor);
    // The placeholders trade places between the two styles: selected takes %1, the accent, as its
    // ground, while unselected takes %1 as text and border and %2 as ground.
    chip->setStyleSheet(
        selected
            ? QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %1;"
                             "border-radius:16px;padding:0 14px;font-weight:600;}")
                  .arg(primary, paneInkOnAccent())
            : QStringLiteral("QPushButton{background:%2;color:%1;border:1px solid %1;"
                             "border-radius:16px;padding:0 14px;}")
                  .arg(primary, appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#F8FAFC")));
    return chip;
}

}  // namespace

TakeOrderView::TakeOrderView(RestroTableState &state, QWidget *parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("TakeOrderView"));
    // The pane has the theme's own ground and ink, not the light window's.
    setAutoFillBackground(true);
    ThemePalette::follow(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Stands in for the whole pane while no guest is selected. It shares the outer layout with
    // m_body, and refresh shows exactly one of the two.
    m_empty = new QPushButton(this);
    m_empty->setObjectName(QStringLiteral("TakeOrderEmpty"));
    m_empty->setFlat(true);
    m_empty->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#858597;}"));
    connect(m_empty, &QPushButton::clicked, this, [this] {
        // Only the narrow layout moves to the floor tab on a click; on a wide screen the hint just
        // points to the guests on the left, and the click does nothing.
        if (narrow()) {
            m_state._switchMiniTab(QStringLiteral("floor"));
        }
    });
    outer->addWidget(m_empty, 1);

    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 8, 0, 0);
    body->setSpacing(8);
    outer->addWidget(m_body, 1);

    auto *headerBox = new QWidget(m_body);
    headerBox->setObjectName(QStringLiteral("TakeOrderHeaderBox"));
    // Lets the style sheet paint this plain widget's ground; the bottom bar and the busy boxes set
    // the same attribute. Their style rules select by object name so that they don't spread to
    // child widgets.
    headerBox->setAttribute(Qt::WA_StyledBackground);
    auto *headerRow = new QHBoxLayout(headerBox);
    headerRow->setContentsMargins(12, 8, 12, 8);
    m_header = new QLabel(headerBox);
    m_header->setObjectName(QStringLiteral("TakeOrderHeader"));
    m_header->setTextFormat(Qt::RichText);
    headerRow->addWidget(m_header, 1);
    m_switchTable = new QPushButton(QStringLiteral("Switch Table"), headerBox);
    m_switchTable->setObjectName(QStringLiteral("SwitchTable"));
    m_switchTable->setCursor(Qt::PointingHandCursor);
    connect(m_switchTable, &QPushButton::clicked, this,
            [this] { m_state._switchMiniTab(QStringLiteral("floor")); });
    headerRow->addWidget(m_switchTable);
    auto *headerWrap = new QHBoxLayout();
    headerWrap->setContentsMargins(16, 0, 16, 0);
    headerWrap->addWidget(headerBox);
    body->addLayout(headerWrap);

    // A strip that scrolls sideways when the table has more guests than fit.
    auto *guestsScroll = new QScrollArea(m_body);
    guestsScroll->setObjectName(QStringLiteral("GuestSwitchRow"));
    guestsScroll->setFrameShape(QFrame::NoFrame);
    // The inner widget grows to the viewport, so the stretch added after the last chip keeps a
    // short row packed to the left. A row wider than the viewport scrolls instead.
    guestsScroll->setWidgetResizable(true);
    guestsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    guestsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    guestsScroll->setFixedHeight(34);
    auto *guestsBox = new QWidget(guestsScroll);
    guestsBox->setAutoFillBackground(false);
    m_guestRow = new QHBoxLayout(guestsBox);
    m_guestRow->setContentsMargins(16, 0, 16, 0);
    m_guestRow->setSpacing(6);
    guestsScroll->setWidget(guestsBox);
    guestsScroll->viewport()->setAutoFillBackground(false);
    m_guests = guestsScroll;
    body->addWidget(m_guests);

    auto *chipsScroll = new QScrollArea(m_body);
    chipsScroll->setObjectName(QStringLiteral("MenuChips"));
    chipsScroll->setFixedHeight(44);
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *chips = new QWidget(chipsScroll);
    m_chipRow = new QHBoxLayout(chips);
    m_chipRow->setContentsMargins(16, 4, 16, 4);
    m_chipRow->setSpacing(8);
    chipsScroll->setWidget(chips);
    body->addWidget(chipsScroll);

    auto *searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(16, 0, 16, 0);
    auto *searchColumn = new QVBoxLayout();
    searchColumn->setSpacing(2);
    auto *heading = new QLabel(QStringLiteral("Search Items"), m_body);
    // Written on the pane's ground, which is the theme's.
    const auto headingLook = [heading] {
        heading->setStyleSheet(
            QStringLiteral("color:%1;font-size:12px;")
                .arg(appIsDark ? QStringLiteral("#CBD5E1") : QStringLiteral("#334155")));
    };
    headingLook();
    // refresh never restyles this heading, so it needs its own hook to change with the theme.
    ThemeNotifier::follow(heading, headingLook);
    searchColumn->addWidget(heading);
    m_search = new QLineEdit(m_body);
    m_search->setObjectName(QStringLiteral("MenuSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search menu item...."));
    // The saved search is put in before textChanged is connected, so filling the field here
    // doesn't send the text back to the state.
    m_search->setText(m_state.menuSearch());
    m_search->setMinimumHeight(34);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setMenuSearch(text); });
    searchColumn->addWidget(m_search);
    searchRow->addLayout(searchColumn, 1);
    m_toggle = new QPushButton(m_body);
    m_toggle->setObjectName(QStringLiteral("MenuViewToggle"));
    m_toggle->setFixedSize(34, 34);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setStyleSheet(
        QStringLiteral("QPushButton{background:#DEEBFF;border:none;"
                       "border-radius:6px;}"));
    connect(m_toggle, &QPushButton::clicked, this, [this] { m_state._toggleMenuView(); });
    searchRow->addWidget(m_toggle, 0, Qt::AlignBottom);
    body->addLayout(searchRow);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("MenuArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The cards have to fit the width of the viewport, so the menu only scrolls downwards.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(m_scroll, 1);

    m_bottom = new QWidget(m_body);
    m_bottom->setObjectName(QStringLiteral("TakeOrderBottom"));
    m_bottom->setAttribute(Qt::WA_StyledBackground);
    m_bottomLayout = new QVBoxLayout(m_bottom);
    m_bottomLayout->setContentsMargins(16, 8, 16, 12);
    m_bottomLayout->setSpacing(8);
    body->addWidget(m_bottom);

    // The bands of the pane take the theme's ground; what refresh makes bakes it in.
    const auto bands = [this, headerBox] {
        m_header->setStyleSheet(QStringLiteral("color:%1;").arg(paneInk()));
        headerBox->setStyleSheet(
            QStringLiteral("QWidget#TakeOrderHeaderBox{background:%1;border-radius:10px;}")
                .arg(paneBand()));
        m_switchTable->setStyleSheet(
            QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid #D3D3D3;"
                           "border-radius:6px;padding:4px 10px;}")
                .arg(appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("white"),
                     appIsDark ? QStringLiteral("white") : QStringLiteral("black")));
        m_bottom->setStyleSheet(
            QStringLiteral("QWidget#TakeOrderBottom{background:%1;"
                           "border-top:1px solid #E2E8F0;}")
                .arg(appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("white")));
    };
    // The fixed parts are styled first, then refresh fills them. Both need every widget created
    // above, so new widgets belong before this point.
    bands();
    ThemeNotifier::follow(this, [this, bands] {
        bands();
        // Chips, labels and cards carry their colours from the moment they were made, so a theme
        // change has to remake them. The menu joins in because its signature holds a mark for the
        // theme.
        refresh();
    });
    refresh();
}

bool TakeOrderView::narrow() const {
    return Responsive::isMobile(this);
}

// Applies the same column rule that rebuildMenu hands to the masonry layout. The viewport is
// measured rather than the scroll area, since its width leaves out the vertical scroll bar.
int TakeOrderView::gridColumns() const {
    return restro::menuGridColumns(m_scroll->viewport()->width());
}

void TakeOrderView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The menu is asked for on the first show, not in the constructor, so a pane that is never
    // opened loads nothing. The flag is set before the call, so hiding and showing the pane again
    // while the load runs doesn't ask twice.
    if (!m_menuAsked) {
        m_menuAsked = true;
        // The load can finish after the pane is gone; the guarded pointer is then null and the
        // refresh is skipped.
        QPointer<TakeOrderView> self(this);
        m_state._ensureMenuLoaded(Completion<>(this, [self] {
            if (self) {
                self->refresh();
            }
        }));
    }
}

void TakeOrderView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The width decides whether the pane counts as narrow, so the button is checked on each resize
    // as well as in refresh.
    m_switchTable->setVisible(narrow());
}

// Brings the whole pane in line with the state. It can be called at any time: without a table and
// guest it shows the hint and stops, so the steps further down can count on both being selected.
void TakeOrderView::refresh() {
    // The state keeps a key, not the table, so the table is looked up afresh each time. A key that
    // no longer resolves leads back to the hint.
    const std::optional<RestrotableDatum> table = m_state._resolve(m_state.selectedTableKey());
    const bool shown = table && m_state.selectedGuestId();
    m_empty->setVisible(!shown);
    m_body->setVisible(shown);
    if (!shown) {
        m_empty->setText(narrow() ? QStringLiteral("Select a table from Floor first")
                                  : QStringLiteral("Tap a guest on the left to take order"));
        return;
    }
    // The plain word stays when no guest of the table has the selected id, or when the matching
    // guest has no label.
    QString guestLabel = QStringLiteral("Guest");
    for (const TableGuest &guest : table->guests) {
        if (guest.id == m_state.selectedGuestId()) {
            guestLabel = guest.guest_label.value_or(QStringLiteral("Guest"));
        }
    }
    // The label shows rich text, so names are escaped: a table called "A & B" goes in as "A &amp;
    // B", and a "<" in a name can't start a tag.
    m_header->setText(QStringLiteral("Selected: <b style=\"color:%1\">%2 (%3)</b>")
                          .arg(paneAccent(), restro::displayName(*table).toHtmlEscaped(),
                               guestLabel.toHtmlEscaped()));
    m_switchTable->setVisible(narrow());
    // Written only when it differs, because setText moves the cursor to the end and clears the
    // undo history, which would disturb someone typing. When the typing itself caused the refresh,
    // the state already holds the same text and the field is left alone.
    if (m_search->text() != m_state.menuSearch()) {
        m_search->setText(m_state.menuSearch());
    }
    const bool grid = m_state._isMenuGrid();
    // The icon shows the view a click leads to, not the current one: the list icon while the grid
    // is shown.
    m_toggle->setIcon(
        takeOrderSvg(grid ? QStringLiteral("listicon.svg") : QStringLiteral("gridicon.svg")));
    m_toggle->setIconSize(QSize(18, 18));
    rebuildGuests();
    rebuildChips();
    rebuildMenu();
    rebuildBottom();
}

void TakeOrderView::rebuildGuests() {
    clearLayout(m_guestRow);
    const std::optional<RestrotableDatum> table = m_state._resolve(m_state.selectedTableKey());
    if (!table) {
        m_guests->hide();
        return;
    }
    m_guests->show();
    const QString tableKey = *m_state.selectedTableKey();
    QWidget *host = m_guestRow->parentWidget();
    for (const TableGuest &guest : table->guests) {
        // Both sides are optional ids, compared as they are, so a guest without an id can't match
        // a selected guest that has one.
        const bool on = guest.id == m_state.selectedGuestId();
        QPushButton *chip =
            menuChip(restro::guestSwitchText(guest, m_state._getGuestOrder(tableKey, guest.id)), on,
                     QStringLiteral("GuestSwitch:") + QString::number(guest.id.value_or(0)), host);
        // The handler keeps copies of the key and the id, because the loop's guest and the
        // looked-up table are gone by the time of a click.
        const std::optional<qint64> id = guest.id;
        connect(chip, &QPushButton::clicked, this,
                [this, tableKey, id] { m_state.select(tableKey, id); });
        m_guestRow->addWidget(chip);
    }
    QPushButton *add =
        menuChip(QStringLiteral("New Guest"), false, QStringLiteral("GuestSwitchNew"), host);
    add->setIcon(takeOrderPlus(QColor(paneAccent())));
    // The sheet gets the table as it was when the strip was built; the copy lives as long as the
    // button's connection.
    const RestrotableDatum chosen = *table;
    connect(add, &QPushButton::clicked, this,
            [this, chosen] { m_state._showAddGuestSheet(chosen); });
    m_guestRow->addWidget(add);
    m_guestRow->addStretch(1);
}

// Remakes the category row. "All" comes first and is there even while the labels are loading, when
// dots take the place of the other chips.
void TakeOrderView::rebuildChips() {
    clearLayout(m_chipRow);
    QWidget *host = m_chipRow->parentWidget();
    const QString category = m_state.menuCategory();
    QPushButton *all = menuChip(QStringLiteral("All"), category == QLatin1String("all"),
                                QStringLiteral("MenuChip:all"), host);
    connect(all, &QPushButton::clicked, this,
            [this] { m_state.setMenuCategory(QStringLiteral("all")); });
    m_chipRow->addWidget(all);
    const RestaurantProvider &restaurant = *appContainer().read(restaurantProvider);
    if (restaurant.isMenuLoading()) {
        auto *dots = new DotsLoadingIndicator(menucards::primaryColor(), 8, 1200, host);
        dots->setObjectName(QStringLiteral("MenuChipsLoading"));
        m_chipRow->addWidget(dots);
    } else {
        for (const MenuListDatum &label : restaurant.menuLabels()) {
            // Categories are compared as text, so a label with id 7 becomes "7", both as the value
            // stored on a click and in the name "MenuChip:7". The word "all" can't clash with a
            // number.
            const QString id = label.id ? QString::number(*label.id) : QString();
            QPushButton *chip = menuChip(label.label_name.value_or(QString()), category == id,
                                         QStringLiteral("MenuChip:") + id, host);
            connect(chip, &QPushButton::clicked, this, [this, id] { m_state.setMenuCategory(id); });
            m_chipRow->addWidget(chip);
        }
    }
    m_chipRow->addStretch(1);
}

// Builds the text that rebuildMenu compares to decide whether the cards must be remade. Anything
// new that the menu area draws has to be added here, or a change to it won't reach the screen.
QString TakeOrderView::menuSignature() const {
    // Everything the menu area shows: notices that change none of it rebuild nothing.
    const QList<StockRow> &stock = appContainer().read(addBusinesProvider)->stockList();
    // With table key T1, guest 5, no filter, the grid on and the status folded, this starts
    // "T1|5|all||10|". A missing guest is written as -1. The stock list is represented by the
    // address and length of its data instead of its contents, which keeps the comparison cheap for
    // long lists.
    QString sig = m_state.selectedTableKey().value_or(QString()) + QLatin1Char('|') +
                  QString::number(m_state.selectedGuestId().value_or(-1)) + QLatin1Char('|') +
                  m_state.menuCategory() + QLatin1Char('|') + m_state.menuSearch() +
                  QLatin1Char('|') + QString::number(m_state._isMenuGrid()) +
                  QString::number(m_state.orderStatusExpanded()) + QLatin1Char('|') +
                  QString::number(quintptr(stock.constData())) + QLatin1Char(':') +
                  QString::number(stock.size()) + QLatin1Char('|') +
                  // The cards are drawn in the theme's surfaces and inks.
                  (appIsDark ? QStringLiteral("d|") : QStringLiteral("w|"));
    if (const std::optional<RestrotableDatum> table =
            m_state._resolve(m_state.selectedTableKey())) {
        sig += QString::number(table->guests.size()) + QLatin1Char('|');
        const restro::GuestOrder order =
            m_state._getGuestOrder(*m_state.selectedTableKey(), m_state.selectedGuestId());
        // Each unsent line adds item, unit and quantity: two of item 12 in unit 3 give "12/3=2,",
        // and without a unit "12/-1=2,". A changed quantity therefore changes the signature and
        // remakes the cards.
        for (auto it = order.cbegin(); it != order.cend(); ++it) {
            sig += QString::number(it.key().itemId) + QLatin1Char('/') +
                   QString::number(it.key().unitId.value_or(-1)) + QLatin1Char('=') +
                   QString::number(it.value()) + QLatin1Char(',');
        }
        sig += QLatin1Char('|');
        for (const KitchenItem &line :
             m_state._resolveBillItems(m_state.selectedTableKey(), m_state.selectedGuestId())) {
            // Sent lines go in as their full JSON, so a change in any field it holds counts, not
            // just a new line.
            sig += QString::fromStdString(line.toJson().dump());
        }
    }
    return sig;
}

void TakeOrderView::rebuildMenu() {
    const QString signature = menuSignature();
    // The first call always builds, since there is no menu yet. Later calls with an equal
    // signature keep the cards, and with them the scroll position.
    if (m_menu && signature == m_menuSignature) {
        return;
    }
    m_menuSignature = signature;
    // Read before the old content is taken out, as a new widget starts at the top. Without it,
    // adding an item far down the menu would throw the user back to the start.
    const int scrollAt = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    auto *menu = new QWidget();
    menu->setObjectName(QStringLiteral("MenuContent"));
    auto *column = new QVBoxLayout(menu);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(10);
    // The section may be null, in which case no wrapper is added and no empty gap is left above
    // the cards.
    if (QWidget *section = menucards::orderStatusSection(m_state, menu)) {
        auto *wrap = new QHBoxLayout();
        wrap->setContentsMargins(16, 0, 16, 0);
        wrap->addWidget(section);
        column->addLayout(wrap);
    }
    const QList<QList<StockRow>> groups = restro::groupMenuItems(m_state._filteredList());
    const menucards::CardContext cards = menucards::CardContext::of(m_state);
    // Tested before the view mode, so the grid and the list show the same message when the
    // category and search leave nothing.
    if (groups.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No items found"), menu);
        none->setObjectName(QStringLiteral("MenuEmpty"));
        none->setStyleSheet(QStringLiteral("color:#858597;"));
        column->addSpacing(40);
        column->addWidget(none, 0, Qt::AlignHCenter);
    } else if (m_state._isMenuGrid()) {
        auto *gridHost = new QWidget(menu);
        gridHost->setObjectName(QStringLiteral("MenuGrid"));
        m_grid = new MasonryLayout(gridHost);
        // The rule is passed as a function of the width, so the number of columns can be worked
        // out again without remaking the cards.
        m_grid->setColumnRule([](int width) { return restro::menuGridColumns(width); });
        // One card stands for a whole group of stock rows, and the estimate handed over with it is
        // worked out from that same group.
        for (const QList<StockRow> &group : groups) {
            m_grid->addCard(menucards::menuRowFor(cards, group, gridHost),
                            restro::menuCardEstimate(group));
        }
        column->addWidget(gridHost);
    } else {
        m_grid = nullptr;
        for (const QList<StockRow> &group : groups) {
            auto *wrap = new QHBoxLayout();
            wrap->setContentsMargins(16, 0, 16, 0);
            wrap->addWidget(menucards::menuRowFor(cards, group, menu));
            column->addLayout(wrap);
        }
    }
    column->addStretch(1);
    // takeWidget hands the old content back, so it must be deleted here. Calling setWidget
    // straight away would destroy the old content at once, perhaps during a click on one of its
    // own cards.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(menu);
    m_menu = menu;
    // Comes last because the bar needs the range of the new content; a position beyond a shorter
    // menu is cut to its end.
    m_scroll->verticalScrollBar()->setValue(scrollAt);
}

// Remakes the totals and the action below them on every refresh, with no signature check. The
// table key is read without a test, so this may only run after refresh has found a table.
void TakeOrderView::rebuildBottom() {
    clearLayout(m_bottomLayout);
    const QString tableKey = *m_state.selectedTableKey();
    const std::optional<qint64> guestId = m_state.selectedGuestId();
    const restro::GuestOrder order = m_state._getGuestOrder(tableKey, guestId);
    const restro::OrderSummary summary = restro::orderSummary(
        order, m_state._resolveBillItems(tableKey, guestId), m_state.stockIndex());
    const RestaurantProvider &restaurant = *appContainer().read(restaurantProvider);
    const bool settlement = m_state._isSentToSettlement(tableKey, guestId);
    // A guest sent to settlement counts as billed even without a bill request, so settlement is
    // never true while billed is false.
    const bool billed = (guestId && m_state.billRequestedGuests().contains(*guestId)) || settlement;
    // The rules, not this view, choose what is offered. They get whether there are unsent items, a
    // ticket being sent, sent lines, a bill and a settlement, in that order; several are plain
    // flags, so a swapped pair would still compile.
    const restro::BottomActions actions = restro::bottomActions(
        !order.isEmpty(), m_state.sendingKot(), summary.hasSent, billed, settlement);

    auto *totals = new QHBoxLayout();
    auto *count =
        new QLabel(QString::number(summary.count) + QStringLiteral(" Item Selected"), m_bottom);
    count->setObjectName(QStringLiteral("OrderCount"));
    count->setStyleSheet(QStringLiteral("color:#858597;"));
    totals->addWidget(count);
    totals->addStretch(1);
    auto *total =
        new QLabel(QStringLiteral("Total: ") + restro::wholeRupeeText(summary.billTotal), m_bottom);
    total->setObjectName(QStringLiteral("OrderTotal"));
    total->setStyleSheet(QStringLiteral("font-weight:700;color:%1;").arg(paneInk()));
    totals->addWidget(total);
    m_bottomLayout->addLayout(totals);

    const QString primary = paneAccent();
    // At most one action is shown, and the kitchen slot is looked at first.
    if (actions.kitchenSlot) {
        // Either the provider or the state may report the sending. The spinner takes the button's
        // place at the same height of 44, so the bar doesn't jump and there is nothing to press a
        // second time.
        if (restaurant.isSendingKot() || m_state.sendingKot()) {
            auto *busy = new QWidget(m_bottom);
            busy->setObjectName(QStringLiteral("SendKotBusy"));
            busy->setAttribute(Qt::WA_StyledBackground);
            busy->setFixedHeight(44);
            busy->setStyleSheet(QStringLiteral("QWidget#SendKotBusy{background:%2;"
                                               "border:1px solid %1;border-radius:10px;}")
                                    .arg(primary, paneBand()));
            auto *spin = new QHBoxLayout(busy);
            spin->addWidget(new Loading(20, 2, busy), 0, Qt::AlignCenter);
            m_bottomLayout->addWidget(busy);
        } else {
            auto *send = new QPushButton(QStringLiteral("🔔  SEND TO KOT"), m_bottom);
            send->setObjectName(QStringLiteral("SendToKot"));
            send->setCursor(Qt::PointingHandCursor);
            send->setFixedHeight(44);
            send->setStyleSheet(QStringLiteral("QPushButton{background:%2;color:%1;"
                                               "border:1px solid %1;border-radius:10px;"
                                               "font-weight:700;}")
                                    .arg(primary, paneBand()));
            connect(send, &QPushButton::clicked, this, [this] { m_state._onSendToKOTPressed(); });
            m_bottomLayout->addWidget(send);
        }
    } else if (actions.billingSlot) {
        // Works like the kitchen slot: while the provider is finalizing, a spinner box of the same
        // height replaces the button.
        if (restaurant.isFinalizing()) {
            auto *busy = new QWidget(m_bottom);
            busy->setObjectName(QStringLiteral("SettleBusy"));
            busy->setAttribute(Qt::WA_StyledBackground);
            busy->setFixedHeight(44);
            busy->setStyleSheet(
                QStringLiteral("QWidget#SettleBusy{background:rgba(22,163,74,0.15);"
                               "border-radius:10px;}"));
            auto *spin = new QHBoxLayout(busy);
            spin->addWidget(new Loading(20, 2, busy), 0, Qt::AlignCenter);
            m_bottomLayout->addWidget(busy);
        } else {
            // The doubled ampersand shows as a single "&"; on its own it would mark a keyboard
            // shortcut and vanish from the text.
            auto *settle = new QPushButton(QStringLiteral("🧾  SETTLE && BILL"), m_bottom);
            settle->setObjectName(QStringLiteral("SettleAndBill"));
            settle->setCursor(Qt::PointingHandCursor);
            settle->setFixedHeight(44);
            settle->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;"
                                                 "border:none;border-radius:10px;"
                                                 "font-weight:700;}")
                                      .arg(kGreen));
            connect(settle, &QPushButton::clicked, this, [this] { m_state._settleTableBill(); });
            m_bottomLayout->addWidget(settle);
        }
    }
    // Not tied to the slots above: the banner can stand under a button or be the only thing below
    // the totals, and an empty text means none.
    if (!actions.banner.isEmpty()) {
        auto *banner = new QLabel(QStringLiteral("✓  ") + actions.banner, m_bottom);
        banner->setObjectName(QStringLiteral("BillBanner"));
        banner->setStyleSheet(QStringLiteral("background:rgba(22,163,74,0.12);color:%1;"
                                             "font-weight:700;border-radius:10px;padding:10px;")
                                  .arg(kGreen));
        m_bottomLayout->addWidget(banner);
    }
}

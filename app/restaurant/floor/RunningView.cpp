/*
 * Shows the running table orders as a scrolling list of cards, one for each guest with a bill,
 * narrowed by a search field. The view keeps no orders of its own: refresh() reads the kitchen
 * sessions from the provider, filters them, and rebuilds the cards when a text fingerprint of the
 * result differs from the last one. Typing in the search field and theme changes lead back to
 * refresh(). Loading kitchen data and opening an order are handed to the shared RestroTableState,
 * which must outlive the view because it is held by reference.
 */
#include "restaurant/floor/RunningView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/ThemePalette.h"
#include "components/WheelPull.h"
#include "core/container/AppGlobals.h"
#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"
#include "restaurant/floor/FloorLook.h"
#include "restaurant/floor/FloorSearchField.h"
#include "restaurant/floor/RestroTableState.h"
#include "restaurant/rules/OrderTaking.h"
#include "state/restaurant/RestaurantProvider.h"

namespace {

// Falls back to violet while no accent is set. The value is read on every call, so a style built
// later picks up an accent changed in between.
QString runningPrimary() {
    return appPrimaryColor.isEmpty() ? QStringLiteral("#8B5CF6") : appPrimaryColor;
}

// The accent as written on the floor's cards.
QString runningPrimaryInk() {
    return floorlook::hue(runningPrimary());
}

// The style is applied once and does not follow the theme. Labels that outlive a theme change get
// an empty style here and are styled separately; labels on cards are simply made again.
QLabel *runningText(const QString &text, const QString &style, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

RunningView::RunningView(RestroTableState &state, QWidget *parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("RunningView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(16, 0, 16, 0);
    QLabel *heading = runningText(QStringLiteral("Active Table Orders"), QString(), this);
    // The style is given as a function, not a finished string, so the ink colour is looked up when
    // the style is applied.
    ThemePalette::followStyle(heading, [] {
        return QStringLiteral("font-size:16px;font-weight:600;color:%1;")
            .arg(floorlook::ink(QStringLiteral("#1E293B")));
    });
    header->addWidget(heading);
    header->addStretch(1);
    auto *reload = new QToolButton(this);
    reload->setObjectName(QStringLiteral("RunningRefresh"));
    reload->setFont(MaterialIcons::font(22));
    reload->setText(QString(MaterialIcons::codepoint(QStringLiteral("refresh"))));
    reload->setAutoRaise(true);
    reload->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(reload,
                              [] { return QStringLiteral("color:%1;").arg(runningPrimaryInk()); });
    // The click only starts the load. The cards change when refresh() next runs, not when this
    // handler returns.
    connect(reload, &QToolButton::clicked, this, [this] { m_state._loadKitchenDisplay(); });
    header->addWidget(reload);
    layout->addLayout(header);

    m_search = addFloorSearchField(layout, runningText(QStringLiteral("Search"), QString(), this),
                                   QStringLiteral("RunningSearch"),
                                   QStringLiteral("Search table, guest or item...."), this);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refresh(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("RunningScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setObjectName(QStringLiteral("RunningViewport"));
    // The selector names the viewport because a bare background rule would cascade to the widgets
    // inside it, cards included.
    ThemePalette::followStyle(m_scroll->viewport(), [] {
        return QStringLiteral("QWidget#RunningViewport{background:%1;}")
            .arg(floorlook::ground().name());
    });
    m_area = new QWidget(m_scroll);
    m_area->setObjectName(QStringLiteral("RunningArea"));
    m_area->setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(m_area, [] {
        return QStringLiteral("QWidget#RunningArea{background:%1;}")
            .arg(floorlook::ground().name());
    });
    m_list = new QVBoxLayout(m_area);
    m_list->setContentsMargins(16, 0, 16, 20);
    m_list->setSpacing(10);
    // Qt wants the layout in place before setWidget(), hence m_list is created first. From here
    // the scroll area owns m_area and, through it, the cards.
    m_scroll->setWidget(m_area);
    layout->addWidget(m_scroll, 1);
    WheelPull::attach(m_scroll, [this] { m_state._loadKitchenDisplay(); });
    // The cards take the accent when they are made.
    ThemeNotifier::followLater(this, [this] {
        // A new theme leaves the fingerprint unchanged, so refresh() would keep the old cards. An
        // empty m_shown can't match, since a fingerprint starts with "all|" or "search|".
        m_shown.clear();
        refresh();
    });
    // Has to come after m_search and m_list are created, as refresh() uses both.
    refresh();
}

// The search, the fingerprint and the cards all take names from here, so a search matches the name
// the user sees. The name also depends on the stock index, not on the bill line alone.
QString RunningView::lineName(const KitchenItem &line) const {
    return restro::billItemDisplayName(line, m_state.stockIndex());
}

QList<restro::RunningRef> RunningView::_kitchenRunningRefs() const {
    return restro::kitchenRunningRefs(appContainer().read(restaurantProvider)->kitchenSessions());
}

QList<restro::RunningRef> RunningView::_filteredRunningRefs() const {
    return restro::filteredRunningRefs(_kitchenRunningRefs(), m_search->text(),
                                       [this](const KitchenItem &line) { return lineName(line); });
}

void RunningView::refresh() {
    const QList<restro::RunningRef> refs = _filteredRunningRefs();
    // The cards are made again only when what they show changed.
    QString shown =
        m_search->text().trimmed().isEmpty() ? QStringLiteral("all|") : QStringLiteral("search|");
    // Line names are added beside the JSON because they are resolved through the stock index: a
    // renamed item must rebuild the cards even when the bill itself is unchanged.
    for (const restro::RunningRef &ref : refs) {
        shown += QString::fromStdString(ref.table.toJson().dump()) +
                 QString::fromStdString(ref.guest.toJson().dump());
        if (ref.guest.bill) {
            for (const KitchenItem &line : ref.guest.bill->items) {
                shown += lineName(line);
            }
        }
    }
    // The prefix matters when nothing is listed: typing "T4" over an empty list turns "all|" into
    // "search|", so the message is rebuilt with its other wording. After a build the layout holds
    // at least the stretch, so a count of 0 means nothing was built yet.
    if (shown == m_shown && m_list->count() > 0) {
        return;
    }
    m_shown = shown;
    // Deleting a layout item does not delete its widget, so each is disposed of separately.
    // deleteLater() keeps a card alive if this refresh was set off by its own button's click, and
    // hide() stops the old card from showing over the new ones meanwhile.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const restro::RunningRef &ref : refs) {
        if (QWidget *card = _buildKitchenRunningCard(ref)) {
            m_list->addWidget(card);
        }
    }
    if (refs.isEmpty()) {
        auto *empty =
            runningText(m_search->text().trimmed().isEmpty()
                            ? QStringLiteral("No running orders currently active.")
                            : QStringLiteral("No matching orders found."),
                        QStringLiteral("color:%1;font-size:14px;")
                            .arg(floorlook::hue(QStringLiteral("#858597"), floorlook::ground())),
                        m_area);
        empty->setObjectName(QStringLiteral("RunningEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedHeight(300);
        m_list->addWidget(empty);
    }
    // Keeps a short list at the top. It is a layout item without a widget, so the next rebuild
    // just deletes it.
    m_list->addStretch(1);
}

// Builds one card, or returns null for a guest without a bill, which the caller skips. Colours are
// fixed at build time, so a theme change needs new cards.
QWidget *RunningView::_buildKitchenRunningCard(const restro::RunningRef &ref) {
    if (!ref.guest.bill) {
        return nullptr;
    }
    const KitchenBill &bill = *ref.guest.bill;
    const QString primary = runningPrimary();
    auto *card = new QFrame(m_area);
    card->setObjectName(QStringLiteral("RunningCard"));
    // The border is tied to the card's object name, otherwise the divider, also a QFrame, would
    // match it.
    card->setStyleSheet(QStringLiteral("QFrame#RunningCard{background:%1;border:1px solid "
                                       "#E2E8F0;border-radius:12px;}"
                                       "QLabel{border:none;}")
                            .arg(floorlook::card().name()));
    auto *body = new QVBoxLayout(card);
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(6);

    auto *title = new QHBoxLayout();
    // A table named "T4" whose guest has no label reads "T4 (Guest)".
    QLabel *name = runningText(
        restro::runningTableName(ref.table) + QStringLiteral(" (") +
            ref.guest.guest_label.value_or(QStringLiteral("Guest")) + QLatin1Char(')'),
        QStringLiteral("color:%1;font-size:14px;font-weight:600;").arg(runningPrimaryInk()), card);
    name->setObjectName(QStringLiteral("RunningTitle"));
    title->addWidget(name, 1);
    QLabel *total =
        runningText(restro::wholeRupeeText(restro::runningBillTotal(bill, m_state.stockIndex())),
                    QStringLiteral("color:%1;font-size:14px;font-weight:600;")
                        .arg(floorlook::ink(QStringLiteral("#1E293B"))),
                    card);
    total->setObjectName(QStringLiteral("RunningTotal"));
    title->addWidget(total);
    body->addLayout(title);

    auto *divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#E2E8F0;border:none;"));
    body->addWidget(divider);

    const QList<KitchenItem> lines = restro::runningLines(bill);
    // A bill without lines still gets its card, so the order can be opened from here.
    if (lines.isEmpty()) {
        QLabel *none = runningText(QStringLiteral("No items on this bill"),
                                   QStringLiteral("color:%1;font-size:12px;")
                                       .arg(floorlook::hue(QStringLiteral("#858597"))),
                                   card);
        none->setObjectName(QStringLiteral("RunningNoItems"));
        body->addWidget(none);
    }
    for (const KitchenItem &line : lines) {
        auto *row = new QHBoxLayout();
        QLabel *text =
            runningText(lineName(line) + QStringLiteral(" x ") + line.qty.value_or(QString()),
                        QStringLiteral("color:%1;font-size:12px;")
                            .arg(floorlook::ink(QStringLiteral("#334155"))),
                        card);
        text->setObjectName(QStringLiteral("RunningLine"));
        // Long names wrap instead of pushing the amount out of view, as the horizontal scroll bar
        // is off.
        text->setWordWrap(true);
        row->addWidget(text, 1);
        QLabel *amount = runningText(
            restro::wholeRupeeText(restro::runningLineAmount(line, m_state.stockIndex())),
            QStringLiteral("color:%1;font-size:12px;")
                .arg(floorlook::ink(QStringLiteral("#334155"))),
            card);
        amount->setObjectName(QStringLiteral("RunningLineAmount"));
        row->addWidget(amount);
        body->addLayout(row);
    }

    auto *open = new QPushButton(QStringLiteral("Open / Edit Order"), card);
    open->setObjectName(QStringLiteral("RunningOpen"));
    open->setCursor(Qt::PointingHandCursor);
    open->setFixedHeight(34);
    open->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;"
                                       "border-radius:8px;font-weight:600;padding:0 14px;}")
                            .arg(primary));
    // The ids are copied because ref and the bill belong to the refresh() call and are gone by the
    // time of a click. Either may be none and is passed on as it is.
    const std::optional<qint64> tableId = ref.table.id;
    const std::optional<qint64> guestId = ref.guest.id;
    connect(open, &QPushButton::clicked, this,
            [this, tableId, guestId] { m_state._openRunningOrder(tableId, guestId); });
    body->addWidget(open, 0, Qt::AlignRight);
    return card;
}

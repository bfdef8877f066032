#include "restaurant/floor/RestroTable.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/CardFace.h"
#include "components/CustomAppBar.h"
#include "components/Loading.h"
#include "components/PlainGround.h"
#include "components/StaticLabel.h"
#include "components/ThemePalette.h"
#include "components/WheelPull.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/theme/ThemeNotifier.h"
#include "restaurant/floor/FloorLook.h"
#include "restaurant/floor/FloorSearchField.h"
#include "restaurant/floor/KeptCard.h"
#include "restaurant/floor/MasonryLayout.h"
#include "restaurant/floor/RestroTableState.h"
#include "restaurant/floor/RunningView.h"
#include "restaurant/floor/TakeOrderView.h"
#include "restaurant/rules/RunningOrders.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/Responsive.h"

namespace {

// How long one turn may spend making the changed cards of a notice, or their pictures.
constexpr qint64 kFreshBudgetNs = 1'000'000;

RestaurantProvider &floorScreenRestaurant() {
    return *appContainer().read(restaurantProvider);
}

QIcon floorSvgIcon(const QString &name, int size = 20) {
    // Every card has its link buttons: the picture is drawn once, not read and drawn per card.
    const QString key = QStringLiteral("floor:") + name + QLatin1Char('@') + QString::number(size);
    if (QPixmap kept; QPixmapCache::find(key, &kept)) {
        return QIcon(kept);
    }
    QSvgRenderer renderer(AppPaths::asset(QStringLiteral("svg/") + name));
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(2);
    QPixmapCache::insert(key, pixmap);
    return QIcon(pixmap);
}

QToolButton *floorIconButton(const QString &svg, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(floorSvgIcon(svg));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(28, 28);
    return button;
}

QString floorRgba(const QString &hex, int percent) {
    const QColor c(hex);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(percent / 100.0));
}

QLabel *floorText(const QString &text, const QString &style, QWidget *parent) {
    auto *label = new StaticLabel(text, parent);
    label->setStyleSheet(style);
    return label;
}

// The inks of the cards' parts in the theme in force. They are set on each part: a style
// sheet on the floor puts every part of every card through the style-sheet engine, in its
// polish and in each paint, and a notice every few moments moves and repaints the cards.
struct FloorInks {
    QColor name = floorlook::ink(QStringLiteral("#1E293B"));
    QColor seats = floorlook::hue(QStringLiteral("#858597"));
    QColor over = floorlook::hue(QStringLiteral("#EC3B10"));
    QColor none = floorlook::hue(QStringLiteral("#64748B"));
    QColor guest = floorlook::ink(QStringLiteral("#334155"));
    // The pencil is a thin glyph: a muted ink deep enough for its thin strokes.
    QColor edit = ThemePalette::themed(QColor(0x47, 0x55, 0x69), QPalette::PlaceholderText);
    QColor remove = floorlook::hue(QStringLiteral("#EC3B10"), floorlook::guest());
};

// A part's ink (as text and as a button's text) and, with a size, its type.
template <typename Part>
Part *floorInk(Part *part, const QColor &ink, int pixelSize = 0,
               QFont::Weight weight = QFont::Normal) {
    QPalette palette = part->palette();
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::ButtonText, ink);
    part->setPalette(palette);
    if (pixelSize > 0 || weight != QFont::Normal) {
        QFont font = part->font();
        if (pixelSize > 0) {
            font.setPixelSize(pixelSize);
        }
        font.setWeight(weight);
        part->setFont(font);
    }
    return part;
}

// What a card shows beyond its tables' records: the selection, the layout and the totals.
QString floorSignature(const RestroTableState &state, const QList<RestrotableDatum> &group,
                       bool grid) {
    // A card is made again in a new theme: its badges are drawn in the theme's inks.
    QString sig = grid ? QStringLiteral("g|") : QStringLiteral("l|");
    sig += appIsDark ? QStringLiteral("d|") : QStringLiteral("w|");
    sig += state.selectedTableKey().value_or(QString()) + QLatin1Char('|') +
           QString::number(state.selectedGuestId().value_or(-1)) + QLatin1Char('|');
    if (!grid) {
        for (const restro::GuestRef &ref : restro::mergedGuestRefs(group)) {
            sig += state._getGuestBillTotal(ref.tableId, ref.guest.id).toString();
        }
    }
    return sig;
}

// A card swapped out leaves the screen now and is deleted on a turn of its own, after the
// frame that shows its successor. Meanwhile it is last among the area's children, so a
// look-up by name finds the card that replaced it.
void retireCard(QWidget *card) {
    if (card != nullptr) {
        card->hide();
        card->raise();
        QTimer::singleShot(1, card, [card] { delete card; });
    }
}

}  // namespace

// --- FloorView

FloorView::FloorView(RestroTableState &state, QWidget *parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("FloorView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(10);

    auto *title = new QHBoxLayout();
    title->setContentsMargins(16, 0, 16, 0);
    QLabel *area = floorText(QStringLiteral("Main Dining Area"), QString(), this);
    ThemePalette::followStyle(area, [] {
        return QStringLiteral("font-size:16px;font-weight:600;color:%1;")
            .arg(floorlook::ink("#1E293B"));
    });
    title->addWidget(area);
    title->addStretch(1);
    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("FloorViewToggle"));
    m_toggle->setFixedSize(34, 34);
    m_toggle->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(m_toggle, [] {
        return QStringLiteral("QPushButton{background:%1;border:none;border-radius:8px;}")
            .arg(ThemePalette::themed(QColor(0xDE, 0xEB, 0xFF), QPalette::AlternateBase).name());
    });
    connect(m_toggle, &QPushButton::clicked, this,
            [this] { m_state.setGridView(!m_state.isGridView()); });
    title->addWidget(m_toggle);
    layout->addLayout(title);

    auto *chipsRow = new QHBoxLayout();
    chipsRow->setContentsMargins(16, 0, 16, 0);
    chipsRow->setSpacing(8);
    m_chips << buildFilterChip(QStringLiteral("All Tables"), QStringLiteral("all"), QString())
            << buildFilterChip(QStringLiteral("🟢 Available"), QStringLiteral("available"),
                               QStringLiteral("#16A34A"))
            << buildFilterChip(QStringLiteral("🔴 Occupied"), QStringLiteral("occupied"),
                               QStringLiteral("#EC3B10"));
    for (QPushButton *chip : m_chips) {
        chipsRow->addWidget(chip);
    }
    chipsRow->addStretch(1);
    layout->addLayout(chipsRow);

    m_search = addFloorSearchField(layout, floorText(QStringLiteral("Search"), QString(), this),
                                   QStringLiteral("FloorSearch"),
                                   QStringLiteral("Search table or guest...."), this);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setFloorSearch(text); });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("FloorScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    auto *ground = new PlainGround(m_scroll);
    m_area = ground;
    m_area->setObjectName(QStringLiteral("FloorArea"));
    ground->setGround(floorlook::ground());
    ThemeNotifier::follow(ground, [ground] { ground->setGround(floorlook::ground()); });
    // The area covers the viewport whatever its height: one ground, not two.
    m_scroll->viewport()->setObjectName(QStringLiteral("FloorViewport"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_area);
    layout->addWidget(m_scroll, 1);
    WheelPull::attach(m_scroll, [this] {
        const QString businessId = m_state._businessId();
        if (!businessId.isEmpty()) {
            floorScreenRestaurant().RestroTableList(businessId, this, false);
        }
    });
    m_empty = new QLabel(QStringLiteral("No tables found"), this);
    m_empty->setObjectName(QStringLiteral("FloorEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    ThemePalette::followStyle(m_empty, [] {
        return QStringLiteral("color:%1;font-size:14px;")
            .arg(floorlook::hue("#858597", floorlook::ground()));
    });
    layout->addWidget(m_empty, 1);
    // A timer rather than a queued call: the frame of this turn's changes and the timers
    // waiting meanwhile come before the changed cards are swapped in.
    m_swap = new QTimer(this);
    m_swap->setSingleShot(true);
    m_swap->setInterval(0);
    connect(m_swap, &QTimer::timeout, this, [this] {
        m_swapping = true;
        refresh();
        m_swapping = false;
    });
    refresh();
    // The chips and the cards' badges are drawn in the theme's inks.
    ThemeNotifier::followLater(this, [this] { refresh(); });
}

void FloorView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // List rows fit their guests to the width; the grid's layout follows by itself.
    if (!m_state.isGridView()) {
        QTimer::singleShot(0, this, [this] { refresh(); });
    }
}

QPushButton *FloorView::buildFilterChip(const QString &label, const QString &key,
                                        const QString &statusColor) {
    auto *chip = new QPushButton(label, this);
    chip->setObjectName(QStringLiteral("FloorChip:") + key);
    chip->setProperty("chipKey", key);
    chip->setProperty("chipColor", statusColor);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(32);
    connect(chip, &QPushButton::clicked, this, [this, key] { m_state.setFloorFilter(key); });
    return chip;
}

void FloorView::styleChips() {
    for (QPushButton *chip : m_chips) {
        const QString key = chip->property("chipKey").toString();
        const QString colour = chip->property("chipColor").toString();
        const bool selected = m_state.floorFilter() == key;
        QString style;
        if (!selected) {
            style = QStringLiteral("background:%1;color:%2;border:1px solid #E2E8F0;")
                        .arg(floorlook::ground().name(), floorlook::ink("#334155"));
        } else if (key == QLatin1String("all")) {
            style = QStringLiteral("background:#8B5CF6;color:white;border:1px solid #8B5CF6;");
        } else {
            const QString c = colour.isEmpty() ? QStringLiteral("#858597") : colour;
            style = QStringLiteral("background:%1;color:%2;border:1px solid %2;")
                        .arg(floorRgba(c, 12),
                             floorlook::hue(c, floorlook::tintOn(c, 12, floorlook::ground())));
        }
        // Only a change restyles: a style sheet set again repolishes and repaints the chip.
        const QString sheet =
            QStringLiteral("QPushButton{%1border-radius:16px;font-weight:700;padding:0 14px;}")
                .arg(style);
        if (chip->styleSheet() != sheet) {
            chip->setStyleSheet(sheet);
        }
    }
}

QList<RestrotableDatum> FloorView::_displayTables() const {
    QList<RestrotableDatum> shown;
    for (const RestrotableDatum &table : m_state.tables()) {
        const QList<RestrotableDatum> group = m_state._groupMembers(table);
        if (restro::uiId(group.first()) == restro::uiId(table)) {
            shown << table;
        }
    }
    return shown;
}

QList<RestrotableDatum> FloorView::_filteredTables() const {
    const QString search = m_state.floorSearch().trimmed().toLower();
    QList<RestrotableDatum> passed;
    for (const RestrotableDatum &table : _displayTables()) {
        if (m_state.floorFilter() != QLatin1String("all") &&
            restro::uiStatus(table) != m_state.floorFilter()) {
            continue;
        }
        if (!search.isEmpty()) {
            bool found = m_state._mergedDisplayName(table).toLower().contains(search);
            for (const restro::GuestRef &ref :
                 restro::mergedGuestRefs(m_state._groupMembers(table))) {
                found =
                    found || ref.guest.guest_label.value_or(QString()).toLower().contains(search);
            }
            if (!found) {
                continue;
            }
        }
        passed << table;
    }
    return passed;
}

void FloorView::refresh() {
    styleChips();
    const bool grid = m_state.isGridView();
    if (m_toggleShowsGrid != grid) {
        m_toggleShowsGrid = grid;
        m_toggle->setIcon(
            floorSvgIcon(grid ? QStringLiteral("listicon.svg") : QStringLiteral("gridicon.svg")));
        m_toggle->setIconSize(QSize(20, 20));
        m_toggle->setToolTip(grid ? QStringLiteral("List") : QStringLiteral("Grid"));
    }
    if (m_search->text() != m_state.floorSearch()) {
        m_search->setText(m_state.floorSearch());
    }
    // A change of layout starts the area afresh; otherwise cards are kept by table.
    if (grid != m_gridShown || (!m_grid && !m_list)) {
        for (Card &card : m_cards) {
            delete card.widget.data();
        }
        m_cards.clear();
        for (Card &card : m_fresh) {
            delete card.widget.data();
        }
        m_fresh.clear();
        delete m_area->layout();
        m_grid = nullptr;
        m_list = nullptr;
        if (grid) {
            m_grid = new MasonryLayout(m_area);
        } else {
            m_list = new QVBoxLayout(m_area);
            m_list->setContentsMargins(16, 0, 16, 20);
            m_list->setSpacing(10);
            m_list->addStretch(1);
        }
        m_gridShown = grid;
    }
    QElapsedTimer budget;
    budget.start();
    const QList<RestrotableDatum> tables = _filteredTables();
    QSet<QString> keep;
    QList<QWidget *> order;
    // The changed cards shown, where they stand in `order`; whether any is still to be made,
    // and whether one was made on this turn.
    QList<std::pair<qsizetype, QString>> changed;
    bool freshLeft = false;
    bool madeFresh = false;
    // A turn makes changed cards or their pictures, not both.
    bool builtFresh = false;
    bool picturedFresh = false;
    for (const RestrotableDatum &table : tables) {
        const QString key = restro::uiId(table);
        keep.insert(key);
        const QList<RestrotableDatum> group = m_state._groupMembers(table);
        // List rows lay their guests out by the width they have.
        const int perLine = grid ? 0 : std::max(1, (m_scroll->viewport()->width() - 92 + 6) / 226);
        const QString sig = floorSignature(m_state, group, grid) + QString::number(perLine);
        Card &card = m_cards[key];
        // The records are compared as they are: a notice every few moments compares a
        // hundred tables, and most of them have not changed.
        if (!card.widget || card.signature != sig || card.records != group) {
            Card &fresh = m_fresh[key];
            if (!fresh.widget || fresh.signature != sig || fresh.records != group) {
                // A table new to the floor is made at once; the changed cards of a notice a
                // few milliseconds a turn, the old ones showing meanwhile.
                if (card.widget && (picturedFresh || budget.nsecsElapsed() >= kFreshBudgetNs)) {
                    freshLeft = true;
                } else {
                    delete fresh.widget.data();
                    fresh.widget = buildCard(table, grid);
                    fresh.signature = sig;
                    fresh.records = group;
                    fresh.estimate =
                        restro::cardEstimate(int(restro::mergedGuestRefs(group).size()));
                    ++m_built;
                    madeFresh = true;
                    builtFresh = builtFresh || card.widget != nullptr;
                    if (card.widget) {
                        // Polished, measured and laid out at the width it is to take, while
                        // hidden: the swap then only shows and places it.
                        fresh.widget->ensurePolished();
                        const int width = card.widget->width();
                        fresh.widget->resize(width, fresh.widget->heightForWidth(width));
                        fresh.widget->layout()->activate();
                    }
                }
            }
            // Shown with its picture, made on a turn that makes no card: the swap then
            // copies it rather than painting its parts.
            auto *kept = qobject_cast<KeptCard *>(fresh.widget.data());
            if (card.widget && kept != nullptr && !kept->hasPicture()) {
                if (builtFresh || budget.nsecsElapsed() >= kFreshBudgetNs) {
                    freshLeft = true;
                } else {
                    kept->keepNow();
                    madeFresh = true;
                    picturedFresh = true;
                }
            }
            if (!card.widget) {
                card = m_fresh.take(key);
            } else {
                changed.append({order.size(), key});
            }
        }
        order << card.widget;
    }
    // The changed cards go in together, on a turn of their own that makes none: making the
    // new cards and the frame that shows them do not fall in one turn.
    if (!changed.isEmpty()) {
        if (m_swapping && !freshLeft && !madeFresh) {
            for (const auto &[at, key] : std::as_const(changed)) {
                Card &card = m_cards[key];
                retireCard(card.widget);
                card = m_fresh.take(key);
                order[at] = card.widget;
            }
        } else if (!m_swap->isActive()) {
            m_swap->start();
        }
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!keep.contains(it.key())) {
            delete it->widget.data();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_fresh.begin(); it != m_fresh.end();) {
        if (!keep.contains(it.key())) {
            delete it->widget.data();
            it = m_fresh.erase(it);
        } else {
            ++it;
        }
    }
    // Put the cards in filter order; the widgets themselves stay, and so do the heights
    // the grid measured for the cards it already had. Each card is placed by the estimate
    // of what it shows: a changed card still showing its old records keeps its place until
    // its new one is swapped in, so a notice moves and repaints the cards once, not twice.
    if (m_grid) {
        QList<int> estimates;
        estimates.reserve(order.size());
        for (const RestrotableDatum &table : tables) {
            estimates.append(m_cards.value(restro::uiId(table)).estimate);
        }
        m_grid->setCards(order, estimates);
        // Showing a card lays out the grid it is in at once: with the grid held until all
        // are shown, the cards are placed once, not once per new card.
        m_grid->setEnabled(false);
        for (QWidget *w : std::as_const(order)) {
            w->show();
        }
        m_grid->setEnabled(true);
        m_grid->activate();
    } else {
        while (m_list->count() > 0) {
            delete m_list->takeAt(0);
        }
        for (QWidget *w : order) {
            m_list->addWidget(w);
            w->show();
        }
        m_list->addStretch(1);
    }
    m_scroll->setVisible(!tables.isEmpty());
    m_empty->setVisible(tables.isEmpty());
}

QWidget *FloorView::buildGuestRow(QWidget *parent, const RestrotableDatum &table,
                                  const QString &tableId, const TableGuest &guest, int width) {
    const bool selected =
        m_state.selectedTableKey() == tableId && guest.id && m_state.selectedGuestId() == guest.id;
    auto *row = new CardButton(
        CardLook{selected ? QColor(0x7C, 0x3A, 0xED) : floorlook::guest(), QColor(), 0, 8},
        QColor(), QString(), parent);
    row->setObjectName(QStringLiteral("GuestRow:") + QString::number(guest.id.value_or(0)));
    row->setProperty("selected", selected);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(30);
    if (width > 0) {
        row->setFixedWidth(width);
    }
    // The selected row is a deeper violet, so its small white glyphs still read.
    const FloorInks inks;
    const QColor white(Qt::white);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(8, 2, 4, 2);
    h->setSpacing(6);
    const QString label = guest.guest_label.value_or(QStringLiteral("Guest"));
    auto *name =
        floorInk(new StaticLabel(label, row), selected ? white : inks.guest, 12, QFont::DemiBold);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(name, 1);
    const bool compact = width > 0 && width < 150;
    if (!compact) {
        auto *seats =
            floorInk(new StaticLabel(
                         QStringLiteral("🪑 ") + QString::number(guest.seats.value_or(1)), row),
                     selected ? white : inks.guest, 12);
        seats->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(seats);
        const Decimal total = m_state._getGuestBillTotal(tableId, guest.id);
        if (total > Decimal() && !m_state.isGridView()) {
            auto *sum = floorInk(new StaticLabel(restro::wholeRupeeText(total), row),
                                 selected ? white : inks.guest, 12, QFont::DemiBold);
            sum->setObjectName(QStringLiteral("GuestTotal"));
            sum->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(sum);
        }
        auto *edit = floorInk(new QToolButton(row), selected ? white : inks.edit);
        edit->setObjectName(QStringLiteral("GuestEdit:") + QString::number(guest.id.value_or(0)));
        edit->setText(QStringLiteral("✎"));
        edit->setAutoRaise(true);
        connect(edit, &QToolButton::clicked, this,
                [this, table, guest] { m_state._showRenameGuestSheet(table, guest); });
        h->addWidget(edit);
    }
    auto *remove = floorInk(new QToolButton(row), selected ? white : inks.remove, 0, QFont::Bold);
    remove->setObjectName(QStringLiteral("GuestRemove:") + QString::number(guest.id.value_or(0)));
    remove->setText(QStringLiteral("✕"));
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this,
            [this, table, guest] { m_state._removeSubBill(table, guest); });
    h->addWidget(remove);
    connect(row, &QPushButton::clicked, this,
            [this, tableId, guest] { m_state._selectSubBill(tableId, guest); });
    return row;
}

QWidget *FloorView::buildCard(const RestrotableDatum &table, bool grid) {
    const QList<RestrotableDatum> group = m_state._groupMembers(table);
    const bool merged = group.size() > 1;
    const QString id = restro::uiId(table);
    const QString status = restro::uiStatus(table);
    const QString colour = restro::statusColor(status);

    const FloorInks inks;
    const QColor violet(0x8B, 0x5C, 0xF6);
    auto *card =
        new KeptCard(CardLook{floorlook::card(), merged ? violet : QColor(0x85, 0x85, 0x97, 77),
                              merged ? 2 : 1, grid ? 14 : 12},
                     m_area);
    card->setObjectName(QStringLiteral("TableCard:") + id);
    card->setProperty("grid", grid);
    card->setProperty("merged", merged);
    auto *outer = new QHBoxLayout(card);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(8);
    auto *body = new QVBoxLayout();
    body->setSpacing(6);
    outer->addLayout(body, 1);

    auto *top = new QHBoxLayout();
    auto *nameBox = new QVBoxLayout();
    nameBox->setSpacing(2);
    QLabel *name = floorInk(new StaticLabel(m_state._mergedDisplayName(table), card), inks.name, 15,
                            QFont::Bold);
    name->setObjectName(QStringLiteral("TableName"));
    name->setWordWrap(true);
    nameBox->addWidget(name, 0, Qt::AlignLeft);
    if (!grid) {
        QLabel *badge = floorText(
            restro::statusLabel(status).toUpper(),
            QStringLiteral("color:%1;background:%2;border-radius:6px;"
                           "padding:2px 6px;font-size:10px;font-weight:700;")
                .arg(floorlook::hue(colour, floorlook::tintOn(colour, 12, floorlook::card())),
                     floorRgba(colour, 12)),
            card);
        badge->setObjectName(QStringLiteral("StatusBadge"));
        badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        nameBox->addWidget(badge, 0, Qt::AlignLeft);
    }
    if (merged) {
        QLabel *tag = floorText(
            QStringLiteral("Merged"),
            QStringLiteral("color:%2;background:%1;border-radius:6px;"
                           "padding:1px 6px;font-size:10px;font-weight:600;")
                .arg(floorRgba(QStringLiteral("#8B5CF6"), 12),
                     floorlook::hue("#8B5CF6", floorlook::tintOn(QStringLiteral("#8B5CF6"), 12,
                                                                 floorlook::card()))),
            card);
        tag->setObjectName(QStringLiteral("MergedTag"));
        tag->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        nameBox->addWidget(tag, 0, Qt::AlignLeft);
    }
    top->addLayout(nameBox, 1);
    // The link buttons sit by the name on a grid card, in a column at the right of a row.
    auto *icons = grid ? top : nullptr;
    auto *side = grid ? nullptr : new QVBoxLayout();
    QToolButton *link =
        floorIconButton(QStringLiteral("tablelink.svg"), QStringLiteral("TableLink:") + id, card);
    connect(link, &QToolButton::clicked, this, [this, table] { m_state._openMergeSheet(table); });
    QToolButton *unlink = nullptr;
    if (merged) {
        unlink = floorIconButton(QStringLiteral("tablelinkoff.svg"),
                                 QStringLiteral("TableUnlink:") + id, card);
        connect(unlink, &QToolButton::clicked, this,
                [this, table] { m_state._unmergeTable(table); });
    }
    if (icons) {
        icons->addWidget(link, 0, Qt::AlignTop);
        if (unlink) {
            icons->addWidget(unlink, 0, Qt::AlignTop);
        }
    } else {
        side->addWidget(link);
        if (unlink) {
            side->addWidget(unlink);
        }
        side->addStretch(1);
    }
    body->addLayout(top);

    const qint64 used = restro::mergedSeatsUsed(group);
    const qint64 capacity = restro::mergedCapacity(group);
    auto *seatsRow = new QHBoxLayout();
    QLabel *seats =
        floorInk(new StaticLabel(QStringLiteral("🪑 %1/%2 seated").arg(used).arg(capacity), card),
                 used > capacity ? inks.over : inks.seats, 12);
    seats->setObjectName(QStringLiteral("TableSeats"));
    seatsRow->addWidget(seats);
    const QList<restro::GuestRef> refs = restro::mergedGuestRefs(group);
    if (!grid && refs.size() >= 2) {
        seatsRow->addWidget(floorText(
            QString::number(refs.size()) + QStringLiteral(" Split Bills"),
            QStringLiteral("color:%1;font-size:12px;").arg(floorlook::hue("#8B5CF6")), card));
    }
    seatsRow->addStretch(1);
    auto *dot = new CardFrame(CardLook{QColor(colour), QColor(), 0, 5}, card);
    dot->setObjectName(QStringLiteral("StatusDot"));
    // The dot is painted, not styled: its colour stays readable by name.
    dot->setProperty("statusColor", colour);
    dot->setFixedSize(10, 10);
    seatsRow->addWidget(dot);
    body->addLayout(seatsRow);

    if (refs.isEmpty()) {
        QLabel *none = floorInk(
            new StaticLabel(QStringLiteral("No guest yet — tap \"Add Guest\" to start"), card),
            inks.none, 12);
        none->setWordWrap(true);
        body->addWidget(none);
    } else if (grid) {
        for (const restro::GuestRef &ref : refs) {
            body->addWidget(buildGuestRow(card, table, ref.tableId, ref.guest, 0));
        }
    } else {
        // Guest rows wrap: 220 wide each where the row offers 446, else one a line.
        auto *flow = new QGridLayout();
        flow->setHorizontalSpacing(6);
        flow->setVerticalSpacing(4);
        const int rowWidth = m_scroll->viewport()->width() - 32 - 60;
        const int perLine = rowWidth >= 446 ? std::max(1, (rowWidth + 6) / 226) : 1;
        for (qsizetype i = 0; i < refs.size(); ++i) {
            flow->addWidget(buildGuestRow(card, table, refs.at(i).tableId, refs.at(i).guest,
                                          perLine > 1 ? 220 : 0),
                            int(i / perLine), int(i % perLine),
                            perLine > 1 ? Qt::AlignLeft : Qt::Alignment());
        }
        if (perLine > 1) {
            flow->setColumnStretch(perLine, 1);
        }
        body->addLayout(flow);
    }
    const QColor addInk(floorlook::hue(QStringLiteral("#8B5CF6")));
    auto *add = new CardButton(CardLook{floorlook::card(), addInk, 1, 8}, addInk,
                               QStringLiteral("+  Add Guest"), card);
    QFont addFont = add->font();
    addFont.setWeight(QFont::DemiBold);
    add->setFont(addFont);
    add->setObjectName(QStringLiteral("AddGuest:") + id);
    add->setCursor(Qt::PointingHandCursor);
    add->setFixedHeight(grid ? 30 : 28);
    if (!grid) {
        add->setFixedWidth(120);
    }
    connect(add, &QPushButton::clicked, this, [this, table] { m_state._showAddGuestSheet(table); });
    body->addWidget(add);
    if (!grid) {
        outer->addLayout(side);
    }
    card->watchParts();
    return card;
}

// --- RestroTable

RestroTable::RestroTable(std::optional<int> initialIndex, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RestroTable"));
    // Painted, not a style sheet: one here would put the floor's cards through the
    // style-sheet engine.
    ThemeNotifier::follow(this, [this] { update(); });
    m_state = new RestroTableState(this, initialIndex);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CustomAppBar::Params params;
    params.title = QStringLiteral("Table");
    params.backbuttonshowintablet = true;
    layout->addWidget(new CustomAppBar(nullptr, params, this));
    m_tabRow = new QWidget(this);
    m_tabLayout = new QHBoxLayout(m_tabRow);
    m_tabLayout->setContentsMargins(16, 8, 16, 4);
    m_tabLayout->setSpacing(6);
    layout->addWidget(m_tabRow);

    m_views = new QStackedWidget(this);
    m_spinner = new QWidget(m_views);
    m_spinner->setObjectName(QStringLiteral("FloorSpinner"));
    auto *spin = new QVBoxLayout(m_spinner);
    spin->addWidget(new Loading(48, m_spinner), 0, Qt::AlignCenter);
    m_floor = new FloorView(*m_state, m_views);
    m_running = new RunningView(*m_state, m_views);
    m_order = new TakeOrderView(*m_state, m_views);
    m_views->addWidget(m_spinner);
    m_views->addWidget(m_floor);
    m_views->addWidget(m_running);
    m_views->addWidget(m_order);
    layout->addWidget(m_views, 1);

    m_state->setOrderPaneFactory([this] {
        auto *pane = new TakeOrderView(*m_state);
        pane->setObjectName(QStringLiteral("RestroOrderPane"));
        m_pane = pane;
        return pane;
    });

    // Many notices in one turn give one rebuild.
    auto queue = [this] {
        if (!m_rebuildQueued) {
            m_rebuildQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_rebuildQueued = false;
                rebuild();
            });
        }
    };
    connect(m_state, &RestroTableState::paneTick, this, queue);
    connect(appContainer().read(restaurantProvider), &RestaurantProvider::changed, this, queue);
    connect(appContainer().read(addBusinesProvider), &AddBusinesProvider::changed, this, queue);
    // The tabs are drawn in the theme's surfaces and ink.
    ThemeNotifier::follow(this, queue);
    rebuildTabs();
    rebuild();
    m_state->start();
}

void RestroTable::paintEvent(QPaintEvent *event) {
    QPainter(this).fillRect(event->rect(), floorlook::ground());
}

void RestroTable::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (Responsive::isMobile(width()) != m_tabsNarrow || m_tabButtons.isEmpty()) {
        rebuildTabs();
    }
}

void RestroTable::rebuildTabs() {
    const qreal w = window() && window()->isVisible() ? Responsive::windowWidth(this) : width();
    m_tabsNarrow = Responsive::isMobile(std::isnan(w) ? qreal(width()) : w);
    qDeleteAll(m_tabButtons);
    m_tabButtons.clear();
    QList<std::pair<QString, QString>> tabs{
        {QStringLiteral("floor"), QStringLiteral("▦  Floor")},
        {QStringLiteral("running"), QStringLiteral("⟲  Running")}};
    if (m_tabsNarrow) {
        tabs.append({QStringLiteral("order"), QStringLiteral("📖  Take Order")});
    }
    for (const auto &[key, text] : tabs) {
        auto *tab = new QPushButton(text, m_tabRow);
        tab->setObjectName(QStringLiteral("MiniTab:") + key);
        tab->setProperty("tabKey", key);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMinimumHeight(34);
        const QString tabKey = key;
        connect(tab, &QPushButton::clicked, this,
                [this, tabKey] { m_state->_switchMiniTab(tabKey); });
        m_tabLayout->addWidget(tab, 1);
        m_tabButtons << tab;
    }
    rebuild();
}

void RestroTable::rebuild() {
    // A change of business reloads the floor once.
    const std::optional<MybusinessDatum> &business =
        appContainer().read(addBusinesProvider)->selectedBusiness();
    const std::optional<qint64> current = business ? business->id : std::nullopt;
    if (m_seenBusinessId && current != m_seenBusinessId) {
        QTimer::singleShot(0, this, [this] {
            m_state->_loadTables(true);
            m_state->_loadKitchenDisplay();
        });
    }
    if (current) {
        m_seenBusinessId = current;
    }
    for (QPushButton *tab : m_tabButtons) {
        const bool on = tab->property("tabKey").toString() == m_state->miniTab();
        const QString sheet =
            on ? QStringLiteral(
                     "QPushButton{background:#8B5CF6;color:white;border:none;"
                     "border-radius:8px;font-weight:700;}")
               : QStringLiteral(
                     "QPushButton{background:%1;color:%2;"
                     "border:none;border-radius:8px;}")
                     .arg(ThemePalette::themed(QColor(0xEE, 0xF2, 0xF7), QPalette::AlternateBase)
                              .name(),
                          floorlook::ink("#334155"));
        if (tab->styleSheet() != sheet) {
            tab->setStyleSheet(sheet);
        }
    }
    if (m_state->loadingTables() && !m_state->tablesLoaded()) {
        m_views->setCurrentWidget(m_spinner);
        return;
    }
    if (m_pane) {
        m_pane->refresh();
    }
    const QString &tab = m_state->miniTab();
    if (tab == QLatin1String("running")) {
        m_views->setCurrentWidget(m_running);
        m_running->refresh();
    } else if (tab == QLatin1String("order")) {
        m_views->setCurrentWidget(m_order);
        m_order->refresh();
    } else {
        m_views->setCurrentWidget(m_floor);
        m_floor->refresh();
    }
}

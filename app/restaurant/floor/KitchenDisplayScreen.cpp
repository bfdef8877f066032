#include "restaurant/floor/KitchenDisplayScreen.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "components/CardFace.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/PlainGround.h"
#include "components/StaticLabel.h"
#include "components/WheelPull.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"
#include "restaurant/floor/KitchenTicketLines.h"
#include "restaurant/floor/MasonryLayout.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/Responsive.h"

namespace {

// How long one turn may spend making cards.
constexpr qint64 kCardBudgetMs = 1;

RestaurantProvider &kitchenRestaurant() {
    return *appContainer().read(restaurantProvider);
}

QString kitchenPrimary() {
    return appPrimaryColor.isEmpty() ? QStringLiteral("#8B5CF6") : appPrimaryColor;
}

// The screen's ground, its cards and the ink on them in the current theme; in the dark
// the accent (black there) gives way to white.
QString kitchenGround() {
    return appIsDark ? QStringLiteral("#0B141B") : QStringLiteral("#F8FAFC");
}

QString kitchenCardGround() {
    return appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("white");
}

QString kitchenAccent() {
    return appIsDark ? QStringLiteral("white") : kitchenPrimary();
}

QString kitchenRgba(const QString &hex, int percent) {
    const QColor c(hex);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(percent / 100.0));
}

// A plain ground filled from the palette. No style sheet on the screen or its cards: one
// there puts every part of every card through the style-sheet engine, in its polish and in
// each paint, and a kitchen shows hundreds of parts.
void fillGround(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QFont kitchenFont(const QFont &base, int pixelSize, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QIcon kitchenGlyph(const QString &name, int size) {
    // Drawn once per glyph and theme, not once per card of hundreds.
    const QString key = QStringLiteral("kitchen:%1@%2:%3").arg(name).arg(size).arg(appIsDark);
    if (QPixmap kept; QPixmapCache::find(key, &kept)) {
        return QIcon(kept);
    }
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(MaterialIcons::font(size * 2));
    painter.setPen(appIsDark ? Qt::black : Qt::white);  // the ink of the lane button
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(MaterialIcons::codepoint(name)));
    painter.end();
    pixmap.setDevicePixelRatio(2);
    QPixmapCache::insert(key, pixmap);
    return QIcon(pixmap);
}

QString laneButtonText(restro::KotStatus status) {
    switch (status) {
        case restro::KotStatus::pending:
            return QStringLiteral("Start Preparing");
        case restro::KotStatus::preparing:
            return QStringLiteral("Mark Ready");
        case restro::KotStatus::ready:
        case restro::KotStatus::served:
            break;
    }
    return QStringLiteral("Mark Served");
}

QString laneButtonIcon(restro::KotStatus status) {
    switch (status) {
        case restro::KotStatus::pending:
            return QStringLiteral("soup_kitchen");
        case restro::KotStatus::preparing:
            return QStringLiteral("check_circle_outline");
        case restro::KotStatus::ready:
        case restro::KotStatus::served:
            break;
    }
    return QStringLiteral("done_all");
}

// What a card shows: a change of any of it makes the card anew.
QString cardSignature(const restro::KitchenOrderGroup &group, bool compact, bool busy) {
    QString sig = compact ? QStringLiteral("c|") : QStringLiteral("f|");
    sig += busy ? QStringLiteral("busy|") : QStringLiteral("idle|");
    sig += group.order.table.table_name.value_or(QString()) + QLatin1Char('|') +
           group.order.table.table_code.value_or(QString()) + QLatin1Char('|') +
           group.order.guest.guest_label.value_or(QString()) + QLatin1Char('|');
    for (const KitchenItem &line : group.items) {
        const restro::KotItem item = restro::toKotItem(line);
        sig += QString::number(line.id.value_or(0)) + QLatin1Char(':') + item.quantity +
               QLatin1Char(':') + item.name + QLatin1Char(':') + item.unit + QLatin1Char(';');
    }
    return sig;
}

// Later, not now: the card may hold the button whose click is being handled.
void dropCard(QWidget *card) {
    if (card != nullptr) {
        card->hide();
        card->deleteLater();
    }
}

}  // namespace

KitchenDisplayScreen::KitchenDisplayScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KitchenDisplayScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_pages = new QStackedWidget(this);
    root->addWidget(m_pages);
    m_spinner = new QWidget(m_pages);
    m_spinner->setObjectName(QStringLiteral("KitchenSpinner"));
    auto *spin = new QVBoxLayout(m_spinner);
    spin->addWidget(new Loading(48, m_spinner), 0, Qt::AlignCenter);
    m_pages->addWidget(m_spinner);

    m_content = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CustomAppBar::Params params;
    params.title = QStringLiteral("Kitchen");
    params.backbuttonshowintablet = true;
    layout->addWidget(new CustomAppBar(new CustomBackButton(), params, m_content));

    auto *chipScroll = new QScrollArea(m_content);
    chipScroll->setObjectName(QStringLiteral("KitchenChips"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setFixedHeight(36);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *chipRow = new QWidget(chipScroll);
    chipRow->setObjectName(QStringLiteral("KitchenChipRow"));
    auto *chips = new QHBoxLayout(chipRow);
    m_chipRow = chips;
    chips->setSpacing(8);
    m_chips << _buildFilterChip(QStringLiteral("Active"), QStringLiteral("active"), QString())
            << _buildFilterChip(QStringLiteral("Pending"), QStringLiteral("pending"),
                                QStringLiteral("#FF8D28"))
            << _buildFilterChip(QStringLiteral("Preparing"), QStringLiteral("preparing"),
                                QStringLiteral("#8B5CF6"))
            << _buildFilterChip(QStringLiteral("Ready"), QStringLiteral("ready"),
                                QStringLiteral("#16A34A"));
    for (QPushButton *chip : m_chips) {
        chip->setParent(chipRow);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    chipScroll->setWidget(chipRow);
    layout->addSpacing(8);
    layout->addWidget(chipScroll);
    layout->addSpacing(12);

    m_scroll = new QScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("KitchenScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setObjectName(QStringLiteral("KitchenViewport"));
    m_area = new PlainGround(m_scroll);
    m_area->setObjectName(QStringLiteral("KitchenArea"));
    // The area covers the viewport whatever its height: one ground, not two.
    m_scroll->viewport()->setAutoFillBackground(false);
    // The area grows as cards come; what it already shows stays where it is, so a
    // growth repaints only the new part, not every card on screen.
    m_area->setAttribute(Qt::WA_StaticContents);
    m_scroll->setWidget(m_area);
    layout->addWidget(m_scroll, 1);
    WheelPull::attach(m_scroll, [this] {
        const QString businessId = _businessId();
        if (!businessId.isEmpty()) {
            kitchenRestaurant().KitchenDisplayList(businessId);
        }
    });
    m_empty = new QLabel(QStringLiteral("No orders in this stage"), m_area);
    m_empty->setObjectName(QStringLiteral("KitchenEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFixedHeight(300);
    m_empty->setStyleSheet(QStringLiteral("color:#858597;font-size:14px;"));
    m_empty->hide();
    m_pages->addWidget(m_content);

    const auto ground = [this, chipRow] {
        const QColor colour(kitchenGround());
        fillGround(this, colour);
        fillGround(chipRow, colour);
        m_area->setGround(colour);
    };
    ground();
    // The cards bake the theme in: a theme change makes every one anew.
    ThemeNotifier::follow(this, [this, ground] {
        ground();
        for (Card &card : m_cards) {
            card.signature.clear();
        }
        queueRebuild();
    });
    connect(&kitchenRestaurant(), &RestaurantProvider::changed, this,
            &KitchenDisplayScreen::queueRebuild);
    rebuild();
    runAfterFirstFrame(this, [this] {
        if (!m_isDisposed) {
            _load();
        }
    });
}

KitchenDisplayScreen::~KitchenDisplayScreen() {
    m_isDisposed = true;
}

QString KitchenDisplayScreen::_businessId() const {
    return appContainer().read(addBusinesProvider)->selectedBusinessId();
}

int KitchenDisplayScreen::_columnCount() const {
    // The columns fill the display's own width, which is a pane of the window on a wide
    // one; the window's width only says whether the layout is narrow.
    qreal window = Responsive::windowWidth(this);
    if (std::isnan(window)) {
        window = width();
    }
    const qreal own = isVisible() && width() > 0 ? qreal(width()) : window;
    return restro::kitchenColumnCount(own, Responsive::isMobile(window));
}

void KitchenDisplayScreen::_load(Completion<> done) {
    const QString businessId = _businessId();
    if (m_isDisposed || businessId.isEmpty()) {
        done();
        return;
    }
    kitchenRestaurant().KitchenDisplayList(businessId, false,
                                           Completion<bool>(this, [this, done](bool) {
                                               m_hasLoaded = true;
                                               rebuild();
                                               done();
                                           }));
}

void KitchenDisplayScreen::_advanceLane(const restro::KitchenOrderGroup &group,
                                        const QString &laneKey, Completion<> done) {
    if (m_isDisposed || m_updatingLanes.contains(laneKey)) {
        done();
        return;
    }
    const QStringList ids = restro::laneItemIds(group);
    if (ids.isEmpty()) {
        done();
        return;
    }
    m_updatingLanes.insert(laneKey);
    rebuild();
    const bool wasReady = group.status == restro::KotStatus::ready;
    kitchenRestaurant().UpdateKitchenItemStatus(
        _businessId(), this, ids, restro::nextStatusCode(group.status),
        Completion<bool>(this, [this, laneKey, wasReady, done](bool) {
            if (wasReady && m_filter != QLatin1String("active")) {
                m_filter = QStringLiteral("active");
            }
            m_updatingLanes.remove(laneKey);
            rebuild();
            done();
        }));
}

void KitchenDisplayScreen::setFilter(const QString &key) {
    if (m_isDisposed || m_filter == key) {
        return;
    }
    m_filter = key;
    rebuild();
}

void KitchenDisplayScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (_columnCount() != m_shownColumns) {
        queueRebuild();
    }
}

void KitchenDisplayScreen::queueRebuild() {
    if (m_rebuildQueued) {
        return;
    }
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        rebuild();
    });
}

QPushButton *KitchenDisplayScreen::_buildFilterChip(const QString &label, const QString &key,
                                                    const QString &statusColor) {
    auto *chip = new QPushButton(label, this);
    chip->setObjectName(QStringLiteral("KitchenChip:") + key);
    chip->setProperty("chipKey", key);
    chip->setProperty("chipColor", statusColor);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(32);
    if (!statusColor.isEmpty()) {
        QPixmap dot(16, 16);
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(statusColor));
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        painter.end();
        dot.setDevicePixelRatio(2);
        chip->setIcon(QIcon(dot));
        chip->setIconSize(QSize(8, 8));
    }
    connect(chip, &QPushButton::clicked, this, [this, key] { setFilter(key); });
    return chip;
}

void KitchenDisplayScreen::styleChips() {
    for (QPushButton *chip : m_chips) {
        const QString key = chip->property("chipKey").toString();
        const QString colour = chip->property("chipColor").toString();
        const bool selected = m_filter == key;
        QString style;
        if (colour.isEmpty()) {
            style = selected
                        ? QStringLiteral("background:%1;color:%2;border:1px solid %1;")
                              .arg(appIsDark ? QStringLiteral("white") : kitchenPrimary(),
                                   appIsDark ? QStringLiteral("black") : QStringLiteral("white"))
                        : QStringLiteral(
                              "background:white;color:#334155;"
                              "border:1px solid #E2E8F0;");
        } else {
            style = QStringLiteral("background:%1;color:#334155;border:1px solid %2;")
                        .arg(selected ? kitchenRgba(colour, 14) : QStringLiteral("white"),
                             kitchenRgba(colour, 50));
        }
        // Only a change restyles: a style sheet set again repolishes and repaints the chip.
        const QString sheet =
            QStringLiteral("QPushButton{%1border-radius:16px;font-weight:600;padding:0 14px;}")
                .arg(style);
        if (chip->styleSheet() != sheet) {
            chip->setStyleSheet(sheet);
        }
    }
}

void KitchenDisplayScreen::rebuild() {
    if (m_isDisposed) {
        return;
    }
    // The turn's budget counts from here: reading the orders of a full kitchen takes a few
    // milliseconds of it already, and the cards made after that wait for the next turn.
    QElapsedTimer budget;
    budget.start();
    const RestaurantProvider &restaurant = kitchenRestaurant();
    if (restaurant.isKitchenLoading() && !m_hasLoaded) {
        m_pages->setCurrentWidget(m_spinner);
        return;
    }
    m_pages->setCurrentWidget(m_content);
    // A turn that only goes on making cards shows the chips and the groups the last full
    // rebuild made.
    if (!m_continuingCards) {
        // A full rebuild checks every card again (a theme change cleared their signatures),
        // even when its turn's budget is spent before the first one.
        m_cardsChecked = 0;
        styleChips();
        m_groups =
            restro::filteredOrders(restro::buildOrders(restaurant.kitchenSessions()), m_filter);
    }

    const int columns = _columnCount();
    const bool grid = columns > 1;
    const int inset = Responsive::isMobile(this) ? 16 : 12;
    m_chipRow->setContentsMargins(inset, 0, inset, 0);
    // A change between the list and the grid starts the area afresh.
    if ((grid != (m_grid != nullptr)) || (!m_grid && !m_list)) {
        for (Card &card : m_cards) {
            dropCard(card.widget);
        }
        m_cards.clear();
        delete m_area->layout();
        m_grid = nullptr;
        m_list = nullptr;
        if (grid) {
            m_grid = new MasonryLayout(m_area);
        } else {
            m_list = new QVBoxLayout(m_area);
            m_list->setSpacing(0);
        }
    }
    if (m_grid) {
        m_grid->setColumnRule([this](int) { return _columnCount(); });
        m_grid->setGaps(8, inset, 20);
    } else {
        m_list->setContentsMargins(inset, 0, inset, 20);
    }
    m_shownColumns = columns;

    // Cards are made for a few milliseconds a turn, in order, so that a kitchen of
    // hundreds of tickets never holds up a frame; the rest follow on the next turns, and
    // a card still to be remade shows what it showed until then.
    bool pending = false;
    QSet<QString> keep;
    QList<QWidget *> order;
    QList<int> estimates;
    // A turn that goes on making cards starts where the last one stopped: the cards before
    // it were checked against the same groups already.
    const qsizetype checked = m_continuingCards ? m_cardsChecked : 0;
    qsizetype index = 0;
    for (const restro::KitchenOrderGroup &group : m_groups) {
        const QString key = restro::laneKey(group);
        keep.insert(key);
        Card &card = m_cards[key];
        if (index++ < checked) {
            // Made or checked on an earlier turn of this rebuild.
        } else if (pending || budget.elapsed() >= kCardBudgetMs) {
            pending = pending || !card.widget ||
                      card.signature != cardSignature(group, grid, m_updatingLanes.contains(key));
        } else {
            const QString sig = cardSignature(group, grid, m_updatingLanes.contains(key));
            if (!card.widget || card.signature != sig) {
                dropCard(card.widget);
                card.widget = _buildOrderCard(group, grid);
                // Polished, and in the grid laid out at its column's width, now, inside the
                // turn's budget, not when shown: the grid then places it at that size.
                card.widget->ensurePolished();
                if (m_grid) {
                    const int width = m_grid->columnWidth(m_area->width());
                    card.widget->resize(width, card.widget->heightForWidth(width));
                    card.widget->layout()->activate();
                }
                card.signature = sig;
                ++m_built;
            }
        }
        if (!pending) {
            m_cardsChecked = index;
        }
        if (card.widget) {
            order << card.widget;
            estimates << int(group.items.size()) + 4;
        }
    }
    if (pending && !m_cardsQueued) {
        m_cardsQueued = true;
        // After the frame of this turn's cards, and after any input that came meanwhile.
        QTimer::singleShot(1, this, [this] {
            m_cardsQueued = false;
            m_continuingCards = true;
            rebuild();
            m_continuingCards = false;
        });
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!keep.contains(it.key())) {
            dropCard(it->widget);
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    if (m_grid) {
        if (order.isEmpty() && !pending) {
            m_grid->setCards({m_empty}, {1});
        } else {
            m_grid->setCards(order, estimates);
        }
    } else {
        while (m_list->count() > 0) {
            delete m_list->takeAt(0);
        }
        for (QWidget *w : order) {
            m_list->addWidget(w);
            m_list->addSpacing(12);
        }
        if (order.isEmpty() && !pending) {
            m_list->addWidget(m_empty);
        }
        m_list->addStretch(1);
    }
    // Showing a card lays out the area it is in at once: with the area's layout held
    // until all are shown, the grid is laid out once, not once per card.
    QLayout *area = m_area->layout();
    area->setEnabled(false);
    for (QWidget *w : std::as_const(order)) {
        w->show();
    }
    area->setEnabled(true);
    area->invalidate();
    m_empty->setVisible(order.isEmpty() && !pending);
}

QWidget *KitchenDisplayScreen::_buildOrderCard(const restro::KitchenOrderGroup &group,
                                               bool compact) {
    // Its parts are given their type and inks here, the names and guests in the accent
    // through the card's palette, which they take as they are made.
    const QString key = restro::laneKey(group);
    auto *card = new CardFrame(
        CardLook{QColor(kitchenCardGround()), QColor(0xE2, 0xE8, 0xF0), 1, compact ? 10 : 12},
        m_area);
    card->setObjectName(QStringLiteral("KitchenCard"));
    card->setProperty("laneKey", key);
    card->setProperty("compact", compact);
    QPalette inks = card->palette();
    inks.setColor(QPalette::WindowText, QColor(kitchenAccent()));
    card->setPalette(inks);
    const int pad = compact ? 8 : 12;
    auto *body = new QVBoxLayout(card);
    body->setContentsMargins(pad, pad, pad, pad);
    body->setSpacing(0);

    auto *header = new QHBoxLayout();
    auto *names = new QVBoxLayout();
    names->setSpacing(1);
    const QFont nameFont = kitchenFont(card->font(), compact ? 12 : 14, QFont::DemiBold);
    const KitchenDisplayTable &table = group.order.table;
    auto *tableName = new StaticLabel(
        table.table_name.value_or(table.table_code.value_or(QStringLiteral("Table"))), card);
    tableName->setObjectName(QStringLiteral("KitchenCardTable"));
    tableName->setFont(nameFont);
    names->addWidget(tableName);
    auto *guest =
        new StaticLabel(group.order.guest.guest_label.value_or(QStringLiteral("Guest")), card);
    guest->setObjectName(QStringLiteral("KitchenCardGuest"));
    guest->setFont(nameFont);
    names->addWidget(guest);
    const QString note = group.batchDescription.value_or(QString()).trimmed();
    if (!note.isEmpty()) {
        auto *noteLabel = new StaticLabel(note, card);
        noteLabel->setObjectName(QStringLiteral("KitchenCardNote"));
        noteLabel->setFont(kitchenFont(card->font(), compact ? 9 : 10, QFont::DemiBold));
        QPalette red = noteLabel->palette();
        red.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
        noteLabel->setPalette(red);
        noteLabel->setWordWrap(true);
        names->addWidget(noteLabel);
    }
    header->addLayout(names, 1);
    auto *dot =
        new CardFrame(CardLook{QColor(restro::laneColor(group.status)), QColor(), 0, 3}, card);
    dot->setObjectName(QStringLiteral("KitchenCardDot"));
    dot->setProperty("laneColor", restro::laneColor(group.status));
    dot->setFixedSize(10, 10);
    header->addWidget(dot, 0, Qt::AlignTop);
    body->addLayout(header);

    const int gap = compact ? 6 : 8;
    body->addSpacing(gap);
    QStringList lines;
    for (const KitchenItem &line : group.items) {
        const restro::KotItem item = restro::toKotItem(line);
        QString text = item.quantity + QStringLiteral(" x ") + item.name;
        if (!item.unit.isEmpty()) {
            text += QStringLiteral(" (") + item.unit + QLatin1Char(')');
        }
        lines << text;
    }
    KitchenTicketLines::Look look;
    look.pixelSize = compact ? 11 : 12;
    look.ink = QColor(appIsDark ? QStringLiteral("#E2E8F0") : QStringLiteral("#1E293B"));
    look.rule = QColor(QStringLiteral("#E2E8F0"));
    look.gap = gap;
    look.spacing = compact ? 3 : 6;
    auto *ticket = new KitchenTicketLines(lines, look, card);
    ticket->setObjectName(QStringLiteral("KitchenCardLines"));
    body->addWidget(ticket);

    const bool busy = m_updatingLanes.contains(key);
    auto *button =
        new CardButton(CardLook{QColor(kitchenAccent()), QColor(), 0, 8},
                       appIsDark ? QColor(Qt::black) : QColor(Qt::white),
                       busy ? QStringLiteral("Updating...") : laneButtonText(group.status), card);
    button->setObjectName(QStringLiteral("KitchenCardButton"));
    button->setFont(kitchenFont(card->font(), compact ? 10 : 12, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(compact ? 30 : 38);
    if (!busy) {
        const int icon = compact ? 12 : 14;
        button->setIcon(kitchenGlyph(laneButtonIcon(group.status), icon));
        button->setIconSize(QSize(icon, icon));
    }
    const restro::KitchenOrderGroup copy = group;
    connect(button, &QPushButton::clicked, this, [this, copy, key] { _advanceLane(copy, key); });
    body->addSpacing(compact ? 2 : 4);
    body->addWidget(button);
    return card;
}

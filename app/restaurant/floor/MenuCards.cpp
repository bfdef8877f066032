/*
 * Builds the take-order menu cards and the order status section as plain widgets. CardContext::of
 * reads the selected guest's order and sent lines into one snapshot, menuRowFor picks the kind of
 * card from it, and the card's steppers are given their numbers from that snapshot. Clicks do not
 * change a card: they call RestroTableState with what the handler captured, so new quantities show
 * once the cards are built again. A dish picture is the exception, as its label may be filled a
 * second time when the image arrives.
 */
#include "restaurant/floor/MenuCards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/base/AppPaths.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/gateway/NetworkImageCache.h"
#include "core/gateway/Urls.h"
#include "restaurant/floor/FloorLook.h"
#include "restaurant/floor/RestroTableState.h"

namespace menucards {

namespace {

// The muted price ink as it reads on the card.
QString menuGrey() {
    return floorlook::hue(QStringLiteral("#858597"));
}

// The accent as written on the card.
QString menuAccentInk() {
    return floorlook::hue(primaryColor());
}

// Plain text is forced because dish, variant and unit names are data: a name such as "<b>Soup</b>"
// is shown as typed, not read as rich text. An empty name leaves the label without an object name.
QLabel *cardText(const QString &text, const QString &style, QWidget *parent,
                 const QString &name = {}) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    if (!name.isEmpty()) {
        label->setObjectName(name);
    }
    return label;
}

// Rounds to the nearest whole rupee with halves away from zero, so 99.5 shows as ₹100 and 99.4 as
// ₹99. Only the text is rounded; the prices compared for "From" keep their fractions.
QString rupees(double value) {
    return QStringLiteral("₹") + QString::number(qint64(std::llround(value)));
}

// The percentage becomes a style sheet alpha: "#8B5CF6" at 12 gives "rgba(139,92,246,0.12)".
QString rgba(const QString &hex, int percent) {
    const QColor c(hex);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(percent / 100.0));
}

void notice(QWidget *context, const QString &text) {
    presentNotice({Notice::Kind::SnackBar, text, QString(), context});
}

// Returns null when the food type is neither 1 nor 2, so a caller has to test the result before
// adding it to a layout.
QLabel *vegMark(const StockListDatum &row, QWidget *parent) {
    if (row.food_type != 1 && row.food_type != 2) {
        return nullptr;
    }
    QSvgRenderer renderer(AppPaths::asset(row.food_type == 1
                                              ? QStringLiteral("assets/svg/vegicon.svg")
                                              : QStringLiteral("assets/svg/nonvegicon.svg")));
    // Drawn at 20 by 20 pixels and then marked with a ratio of 2, so it fills the label's 10 by 10
    // units and stays sharp on a dense screen.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // The painter has to let go of the pixmap before its ratio is changed and the label takes it.
    painter.end();
    pixmap.setDevicePixelRatio(2);
    auto *mark = new QLabel(parent);
    mark->setObjectName(row.food_type == 1 ? QStringLiteral("VegMark")
                                           : QStringLiteral("NonVegMark"));
    mark->setPixmap(pixmap);
    mark->setFixedSize(10, 10);
    return mark;
}

// Plus and minus (or "Add" when nothing is pending or in the kitchen) for one line.
QWidget *stepper(int pending, qint64 inKitchen, bool pill, const QString &name,
                 std::function<void(int)> change, QWidget *parent) {
    const QString primary = primaryColor();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("Stepper:") + name);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The count shown covers both parts: 2 pending and 3 in the kitchen show 5. Minus can take
    // back the 2 pending ones alone, which is why the two numbers arrive separately.
    const qint64 shown = pending + inKitchen;
    if (shown == 0) {
        auto *add = new QPushButton(pill ? QStringLiteral("ADD") : QStringLiteral("Add"), box);
        add->setObjectName(QStringLiteral("Add:") + name);
        add->setCursor(Qt::PointingHandCursor);
        if (pill) {
            add->setFixedHeight(30);
            // The text colour is worked out against the 12 percent tint laid over the card colour,
            // the surface the word is read on, not against the bare card.
            add->setStyleSheet(
                QStringLiteral("QPushButton{background:%1;color:%2;border:none;"
                               "border-radius:8px;font-weight:700;padding:0 14px;}")
                    .arg(rgba(primary, 12),
                         floorlook::hue(primary,
                                        floorlook::tintOn(primary, 12, floorlook::card()))));
        } else {
            add->setFixedSize(80, 35);
            add->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;"
                                              "border-radius:8px;font-weight:600;}")
                                   .arg(primary));
        }
        // The callback is captured by value since the click comes long after this function has
        // returned. With the box as context, the connection ends when the box is deleted.
        QObject::connect(add, &QPushButton::clicked, box, [change] { change(+1); });
        row->addWidget(add);
        return box;
    }
    auto *minus = new QPushButton(QStringLiteral("−"), box);
    minus->setObjectName(QStringLiteral("Minus:") + name);
    auto *plus = new QPushButton(QStringLiteral("+"), box);
    plus->setObjectName(QStringLiteral("Plus:") + name);
    auto *count = cardText(QString::number(shown), QStringLiteral("font-weight:700;"), box,
                           QStringLiteral("Count:") + name);
    for (QPushButton *b : {minus, plus}) {
        b->setFixedSize(26, 26);
        b->setCursor(Qt::PointingHandCursor);
    }
    if (pill) {
        box->setAttribute(Qt::WA_StyledBackground);
        // The sheet below selects by this property, so the pill's background goes to the box and
        // not to the widgets inside it. It is set before the sheet because changing a property
        // later does not restyle a widget by itself.
        box->setProperty("stepperPill", true);
        box->setStyleSheet(
            QStringLiteral("QWidget[stepperPill=\"true\"]{background:%1;border-radius:13px;}")
                .arg(primary));
        const QString flat = QStringLiteral(
            "QPushButton{background:transparent;color:white;"
            "border:none;font-weight:700;font-size:15px;}");
        minus->setStyleSheet(flat);
        plus->setStyleSheet(flat);
        count->setStyleSheet(QStringLiteral("color:white;font-weight:700;"));
    } else {
        minus->setStyleSheet(QStringLiteral("QPushButton{background:#DEEBFF;color:%1;border:none;"
                                            "border-radius:6px;font-weight:700;}")
                                 .arg(primary));
        plus->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;"
                                           "border-radius:6px;font-weight:700;}")
                                .arg(primary));
    }
    QObject::connect(plus, &QPushButton::clicked, box, [change] { change(+1); });
    // The pending count is the one from the build, so a stepper is good for the state it was built
    // from. With 0 pending and 2 in the kitchen the count shows 2, yet minus changes nothing and
    // tells the user where to cancel.
    QObject::connect(minus, &QPushButton::clicked, box, [change, pending, box] {
        if (pending > 0) {
            change(-1);
        } else {
            notice(box, QStringLiteral(
                            "Already sent to kitchen — cancel it from the status badge instead"));
        }
    });
    row->addWidget(minus);
    row->addWidget(count);
    row->addWidget(plus);
    return box;
}

// Returns a frame without a layout; the caller installs its own. The border rule matches the
// property set here, so child widgets do not get a border too, while the label colour reaches
// every label inside that sets no colour of its own.
QWidget *cardFrame(const QString &name, QWidget *parent) {
    auto *card = new QWidget(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    // Styled by a property: the names carry ":" which a selector cannot.
    card->setProperty("menuCard", true);
    // Its labels are named the floor's ink: the card's sheet fixes their palette at polish.
    card->setStyleSheet(
        QStringLiteral("QWidget[menuCard=\"true\"]{background:%1;"
                       "border:1px solid #E2E8F0;border-radius:12px;}"
                       " QLabel{color:%2;}")
            .arg(floorlook::card().name(), floorlook::ink(QStringLiteral("#000000"))));
    return card;
}

// The item id as text, used as the tail of object names so that a card and its buttons can be
// found by item.
QString rowKeyName(const StockListDatum &row) {
    return QString::number(restro::itemIdOf(row));
}

// The card of a dish sold in one form. Its pending count comes from the guest's order under the
// item's key, its kitchen count from the lines already sent for the same id.
QWidget *singleDishCard(const CardContext &context, const StockRow &row, QWidget *parent) {
    // No unit in the key: this must match the key the pending line is stored under, or the card
    // would show 0 for it. The units card fills the second part instead.
    const restro::OrderLineKey key{restro::itemIdOf(*row), std::nullopt};
    const int pending = context.pending(key);
    const qint64 inKitchen =
        restro::inKitchenQty(restro::sentStatusForMenuItem(key.itemId, context.sent(key.itemId)));
    const QString name = rowKeyName(*row);
    QWidget *card = cardFrame(QStringLiteral("DishCard:") + name, parent);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(dishPicture(row->thumbnail.value_or(QString()), 40, card));
    auto *middle = new QVBoxLayout();
    auto *title = new QHBoxLayout();
    title->addWidget(cardText(restro::itemName(*row), QStringLiteral("font-weight:600;"), card,
                              QStringLiteral("DishName")));
    if (QLabel *mark = vegMark(*row, card)) {
        title->addWidget(mark);
    }
    title->addStretch(1);
    middle->addLayout(title);
    QString price = rupees(restro::itemPrice(*row));
    const QString unitType = row->unit_type.value_or(QString());
    if (!unitType.isEmpty()) {
        price += QLatin1Char('/') + unitType;
    }
    middle->addWidget(cardText(price, QStringLiteral("color:") + menuGrey(), card));
    layout->addLayout(middle, 1);
    auto *right = new QVBoxLayout();
    // The handlers outlive the caller's list, so they capture a copy of the row and not the
    // reference passed in.
    StockRow held = row;
    RestroTableState *s = context.state;
    right->addWidget(stepper(
        pending, inKitchen, false, name, [s, held](int delta) { s->_changeQty(held, delta); },
        card));
    // Moving needs another guest at the table to move to and something not yet sent. With 3
    // pending and 2 in the kitchen, the sheet is opened with 3.
    if (context.tableGuests >= 2 && pending > 0) {
        auto *move = new QPushButton(QStringLiteral("Move"), card);
        move->setObjectName(QStringLiteral("Move:") + name);
        move->setFlat(true);
        move->setCursor(Qt::PointingHandCursor);
        move->setStyleSheet(
            QStringLiteral("QPushButton{color:%1;border:none;}").arg(menuAccentInk()));
        QObject::connect(move, &QPushButton::clicked, card,
                         [s, held, pending] { s->_openMoveItem(held, pending); });
        right->addWidget(move, 0, Qt::AlignRight);
    }
    layout->addLayout(right);
    return card;
}

// A row of a variants or units card: label, price, stepper pill.
QWidget *choiceRow(const QString &label, double price, QWidget *stepperBox, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(cardText(label, QString(), row, QStringLiteral("ChoiceLabel")));
    layout->addWidget(cardText(rupees(price), QStringLiteral("color:") + menuGrey(), row));
    layout->addStretch(1);
    // The stepper was created under the card; from here the row owns it and deletes it.
    stepperBox->setParent(row);
    layout->addWidget(stepperBox);
    return row;
}

// Builds the shared top of the variants and units cards. The card's own vertical layout is handed
// back through rows, so what the caller adds there lands below the head; the card owns that
// layout.
QWidget *groupCardHead(const QString &name, const QString &title, const QString &thumbnail,
                       double from, QVBoxLayout *&rows, QWidget *parent) {
    QWidget *card = cardFrame(name, parent);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 10);
    auto *head = new QHBoxLayout();
    head->addWidget(dishPicture(thumbnail, 48, card));
    auto *texts = new QVBoxLayout();
    texts->addWidget(
        cardText(title, QStringLiteral("font-weight:600;"), card, QStringLiteral("DishName")));
    texts->addWidget(cardText(QStringLiteral("From ") + rupees(from),
                              QStringLiteral("color:%1;font-weight:600;").arg(menuAccentInk()),
                              card, QStringLiteral("FromPrice")));
    head->addLayout(texts, 1);
    layout->addLayout(head);
    rows = layout;
    return card;
}

// One card for several stock rows of the same product, with the first row giving the title and
// picture. The group must not be empty, as first() is read without a test.
QWidget *variantsCard(const CardContext &context, const QList<StockRow> &group, QWidget *parent) {
    const StockRow &first = group.first();
    // Starting from a real price rather than 0 keeps the minimum true: prices of 120, 90 and 150
    // give 120, then 90, then 90, shown as "From ₹90".
    double from = restro::itemPrice(*first);
    for (const StockRow &row : group) {
        from = std::min(from, restro::itemPrice(*row));
    }
    QVBoxLayout *rows = nullptr;
    QWidget *card = groupCardHead(QStringLiteral("VariantsCard:") + rowKeyName(*first),
                                  first->product_name.value_or(QString()).trimmed(),
                                  first->thumbnail.value_or(QString()), from, rows, parent);
    RestroTableState *s = context.state;
    for (const StockRow &row : group) {
        // Each variant is a stock row with an item id of its own, so that id alone tells the order
        // lines apart and the unit stays empty.
        const restro::OrderLineKey key{restro::itemIdOf(*row), std::nullopt};
        QString label = row->variant_name.value_or(QString()).trimmed();
        // A variant with a missing or blank name still needs a label to choose it by.
        if (label.isEmpty()) {
            label = QStringLiteral("Regular");
        }
        StockRow held = row;
        rows->addWidget(choiceRow(
            label, restro::itemPrice(*row),
            stepper(
                context.pending(key),
                restro::inKitchenQty(
                    restro::sentStatusForMenuItem(key.itemId, context.sent(key.itemId))),
                true, rowKeyName(*row), [s, held](int delta) { s->_changeQty(held, delta); }, card),
            card));
    }
    return card;
}

// One stock row with a line per sellable unit. The list of units must hold at least one entry,
// because the lowest price starts from units.first().
QWidget *unitsCard(const CardContext &context, const StockRow &row, QWidget *parent) {
    const QList<Unit> units = restro::sellableUnits(*row);
    double from = restro::unitPrice(*row, units.first());
    for (const Unit &unit : units) {
        from = std::min(from, restro::unitPrice(*row, unit));
    }
    QVBoxLayout *rows = nullptr;
    QWidget *card =
        groupCardHead(QStringLiteral("UnitsCard:") + rowKeyName(*row), restro::itemName(*row),
                      row->thumbnail.value_or(QString()), from, rows, parent);
    // Fetched once for the whole card: the units share one stock id, and sentStatusForUnit is
    // given the unit to look for in these lines.
    const QList<KitchenItem> sent = context.sent(row->stock_id);
    RestroTableState *s = context.state;
    for (const Unit &unit : units) {
        // The item id is the same on every line here, so the unit id is what keeps the pending
        // counts of two units apart.
        const restro::OrderLineKey key{restro::itemIdOf(*row), unit.unitId};
        // Item 12 with unit 3 is named "12/3". A missing unit id becomes 0 in the name only; the
        // key above keeps it empty.
        const QString name =
            rowKeyName(*row) + QLatin1Char('/') + QString::number(unit.unitId.value_or(0));
        // The handler below copies both this row and the unit, as the list of units is gone when
        // this function returns.
        StockRow held = row;
        rows->addWidget(choiceRow(
            restro::unitLabel(unit), restro::unitPrice(*row, unit),
            stepper(
                context.pending(key),
                restro::inKitchenQty(restro::sentStatusForUnit(row->stock_id, unit.unitId, sent)),
                true, name, [s, held, unit](int delta) { s->_changeUnitQty(held, unit, delta); },
                card),
            card));
    }
    return card;
}

}  // namespace

QString primaryColor() {
    // The app's colour is read on each call, with a violet in its place while none is set. A
    // widget keeps the colour it was built with.
    return appPrimaryColor.isEmpty() ? QStringLiteral("#8B5CF6") : appPrimaryColor;
}

// Returns the label at once and never waits for the network: it holds the cached picture or the
// fallback, and a loaded picture replaces the latter later. The size is in logical units.
QLabel *dishPicture(const QString &thumbnail, int size, QWidget *parent) {
    auto *picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("DishPicture"));
    picture->setFixedSize(size, size);
    // Shared by the first showing and the later one, so it captures the label and size by value. A
    // null image means the fallback; if that cannot be read either, the label gets a transparent
    // pixmap of the same size.
    auto show = [picture, size](const QImage &source) {
        QImage image = source;
        if (image.isNull()) {
            image = QImage(AppPaths::asset(QStringLiteral("assets/images/imagefallback.png")));
        }
        // Twice the logical size for dense screens: 40 gives an 80 pixel canvas, and the corner
        // radius of 16 pixels shows as 8.
        const int px = size * 2;
        QPixmap out(px, px);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, px, px), 16, 16);
        painter.setClipPath(clip);
        if (!image.isNull()) {
            // Expanding fills the square without distorting the picture. A 200 by 100 image on an
            // 80 pixel canvas becomes 160 by 80 and is drawn from x = -40, so 40 pixels are cut
            // off at each side.
            const QImage scaled =
                image.scaled(px, px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            painter.drawImage(QPointF((px - scaled.width()) / 2.0, (px - scaled.height()) / 2.0),
                              scaled);
        }
        painter.end();
        out.setDevicePixelRatio(2);
        picture->setPixmap(out);
    };
    const QString name = thumbnail.trimmed();
    // The name is one file of the uploads folder, never a way out of it.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral(".."))) {
        // A name that is empty or holds a path gets the fallback, and no request is made for it.
        show(QImage());
        return picture;
    }
    // Encoding keeps the whole name in the path: "a b#1.png" becomes "a%20b%231.png", where a bare
    // # would start the URL's fragment. The encoded bytes are ASCII, so reading them as Latin-1
    // loses nothing.
    const QUrl url(Urls::baseurl() + QStringLiteral("uploads/product/") +
                   QString::fromLatin1(QUrl::toPercentEncoding(name)));
    // A cached picture is set within this call, so cards built again do not flash the fallback
    // first.
    if (const std::optional<QImage> cached = NetworkImageCache::instance().cached(url)) {
        show(*cached);
        return picture;
    }
    // Set before the request starts, so the fallback cannot land on top of a picture that has
    // already come.
    show(QImage());
    NetworkImageCache::instance().load(url, picture,
                                       Completion<QImage>(picture, [show](const QImage &loaded) {
                                           // A null image leaves the fallback in place; drawing it
                                           // again would change nothing.
                                           if (!loaded.isNull()) {
                                               show(loaded);
                                           }
                                       }));
    return picture;
}

CardContext CardContext::of(RestroTableState &state) {
    CardContext context;
    // Set before the early return: without a selected table and guest the cards are still built,
    // with every count at 0, and their handlers need the state. The pointer is not owned, so the
    // state must outlive the cards.
    context.state = &state;
    if (!state.selectedTableKey() || !state.selectedGuestId()) {
        return context;
    }
    const QString &tableKey = *state.selectedTableKey();
    context.order = state._getGuestOrder(tableKey, state.selectedGuestId());
    for (const KitchenItem &line : state._resolveBillItems(tableKey, state.selectedGuestId())) {
        // Lines without a stock id are left out, since the cards look up sent lines by that id.
        // Several lines of one dish are kept together in bill order.
        if (line.stock_id) {
            context.sentByStock[*line.stock_id].append(line);
        }
    }
    // If the table cannot be resolved the guest count stays 0, which hides the Move button.
    if (const std::optional<RestrotableDatum> table = state._resolve(tableKey)) {
        context.tableGuests = table->guests.size();
    }
    return context;
}

// Units are tested before the group's size, so a first row with several units gets the units card
// whatever else the group holds. The group must not be empty.
QWidget *menuRowFor(const CardContext &context, const QList<StockRow> &group, QWidget *parent) {
    const StockRow &first = group.first();
    if (restro::hasMultipleUnits(*first)) {
        return unitsCard(context, first, parent);
    }
    if (group.size() == 1) {
        return singleDishCard(context, first, parent);
    }
    return variantsCard(context, group, parent);
}

QWidget *statusBadge(RestroTableState &state, const QString &label, qint64 qty,
                     const QList<qint64> &itemIds, QWidget *parent) {
    const QString color = restro::statusColorFor(label);
    const QList<QPair<QString, QString>> options = restro::nextKitchenStatusOptions(label);
    // Both are needed: ids to act on and a status to move them to. Otherwise the badge is only a
    // label, without the arrow, the hand cursor or a click handler.
    const bool actionable = !itemIds.isEmpty() && !options.isEmpty();
    auto *badge = new QPushButton(parent);
    badge->setObjectName(QStringLiteral("StatusBadge:") + label);
    badge->setText(QStringLiteral("● ") + label + QStringLiteral(" x") + QString::number(qty) +
                   (actionable ? QStringLiteral(" ▾") : QString()));
    badge->setProperty("actionable", actionable);
    badge->setCursor(actionable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    badge->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;"
                                        "border-radius:10px;font-weight:700;padding:3px 10px;}")
                             .arg(rgba(color, 12), color));
    if (actionable) {
        RestroTableState *s = &state;
        // The options and ids are copied into the handler, so a click acts on the lines this badge
        // was built for.
        QObject::connect(badge, &QPushButton::clicked, badge, [s, badge, options, itemIds] {
            auto *menu = new QMenu(badge);
            menu->setObjectName(QStringLiteral("StatusOptions"));
            // Each click makes a new menu, so each has to delete itself on closing or they would
            // pile up under the badge.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            for (const auto &[text, code] : options) {
                QAction *action = menu->addAction(text);
                // A named copy for the handler: a structured binding cannot be captured by a
                // lambda before C++20.
                const QString next = code;
                QObject::connect(action, &QAction::triggered, s,
                                 [s, itemIds, next] { s->updateKitchenStatus(itemIds, next); });
            }
            // Opens with its corner at the badge's lower left. popup() returns at once, so the
            // choice arrives through the action's signal and not as a result here.
            menu->popup(badge->mapToGlobal(QPoint(0, badge->height())));
        });
    }
    return badge;
}

// The caller has to test for null before placing the section. Otherwise there is at least one dish
// to list, even while the section is folded.
QWidget *orderStatusSection(RestroTableState &state, QWidget *parent) {
    const restro::OrderStatus status = state._orderStatusFor();
    if (!state.selectedGuestId() || status.isEmpty()) {
        return nullptr;
    }
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("OrderStatusSection"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("QWidget#OrderStatusSection{background:%1;"
                       "border:1px solid #E2E8F0;border-radius:10px;}"
                       " QLabel{color:%2;}")
            .arg(floorlook::card().name(), floorlook::ink(QStringLiteral("#000000"))));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 8, 12, 8);
    auto *header = new QPushButton(box);
    header->setObjectName(QStringLiteral("OrderStatusHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(QStringLiteral("QPushButton{border:none;text-align:left;color:%1;"
                                         "font-weight:600;}")
                              .arg(floorlook::ink(QStringLiteral("#334155"))));
    header->setText(QStringLiteral("🔒  Order Status — for transparency  ") +
                    (state.orderStatusExpanded() ? QStringLiteral("▴") : QStringLiteral("▾")));
    RestroTableState *s = &state;
    // The click changes the flag in the state alone; the arrow and the rows follow when the
    // section is built again.
    QObject::connect(header, &QPushButton::clicked, box, [s] { s->toggleOrderStatus(); });
    layout->addWidget(header);
    // Folded, the section is its header, and no rows or badges are made.
    if (!state.orderStatusExpanded()) {
        return box;
    }
    for (qsizetype i = 0; i < status.size(); ++i) {
        // Lines go between dishes, not before the first: three dishes get two.
        if (i > 0) {
            auto *divider = new QWidget(box);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background:#E2E8F0;"));
            layout->addWidget(divider);
        }
        auto *row = new QHBoxLayout();
        auto *name = cardText(status[i].first, QString(), box, QStringLiteral("StatusName"));
        row->addWidget(name, 1);
        auto *badges = new QWidget(box);
        auto *flow = new QHBoxLayout(badges);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacing(6);
        // The leading stretch pushes the badges to the right edge of their half; the name and the
        // badges have equal stretch in the row.
        flow->addStretch(1);
        // One badge per status of the dish, each with its own quantity and ids, so moving one
        // status on leaves the dish's lines in other statuses alone.
        for (const auto &[label, count] : status[i].second) {
            flow->addWidget(statusBadge(state, label, count.qty, count.ids, badges));
        }
        row->addWidget(badges, 1);
        layout->addLayout(row);
    }
    return box;
}

}  // namespace menucards

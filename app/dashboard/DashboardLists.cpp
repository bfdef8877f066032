/*
 * Paints two scrolling lists as single widgets with no child per card. Each setter stores the data
 * and fixes the widget's height from the row count, so the surrounding scroll area knows the full
 * length. Painting and tapping then both work from row arithmetic: a card's place is its row times
 * card height plus gap, and a point is turned back into a row by the reverse division. The
 * rectangles used to draw are the ones used to hit-test, so a change to the layout must go through
 * them. Taps leave through onTap, except those on a bill's badges, which run that bill's actions.
 */
#include "dashboard/DashboardLists.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QSvgRenderer>

#include <map>
#include <memory>

#include "billview/settle/BillInvoiceCard.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/MaterialIcons.h"
#include "models/rules/Decimal.h"

namespace {

constexpr QRgb listDueRed = 0xFFEC3B10;

QColor listCardColor() {
    return appIsDark ? QColor(0x26, 0x32, 0x3A) : QColor(Qt::white);
}

QColor listBorderColor() {
    return appIsDark ? QColor(255, 255, 255, 60) : QColor(0xEB, 0xEB, 0xEB);
}

QColor listTextColor() {
    return appIsDark ? QColor(Qt::white) : QColor(0x1D, 0x26, 0x2C);
}

QColor listSecondaryColor() {
    return appIsDark ? QColor(0xB0, 0xB8, 0xBE) : QColor(0x6B, 0x72, 0x80);
}

QColor listTint(qreal alpha) {
    QColor tint(appPrimaryColor);
    tint.setAlphaF(float(alpha));
    return tint;
}

// The primary colour reads poorly on the dark cards.
QColor listLetterColor() {
    return appIsDark ? QColor(0xDB, 0xE6, 0xFF) : QColor(appPrimaryColor);
}

QFont listFont(qreal size, int weight = 400) {
    return AppFonts::font(QStringLiteral("Manrope"), size, weight);
}

// The half-pixel inset puts the one-pixel outline on pixel centres, so it is drawn sharp and stays
// inside the card's rectangle.
void listCard(QPainter &painter, const QRect &rect) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, listCardColor());
    painter.setPen(QPen(listBorderColor(), 1));
    painter.drawPath(path);
}

void listPicture(QPainter &painter, const QString &asset, const QRect &rect) {
    // Kept for the process, and owned, so they go when it ends.
    static std::map<QString, std::unique_ptr<QSvgRenderer>> renderers;
    // Looking up an unseen asset inserts a null pointer, which the next lines fill, so a file is
    // loaded once and not on every paint. An asset that fails to load keeps its invalid renderer
    // and draws nothing.
    std::unique_ptr<QSvgRenderer> &renderer = renderers[asset];
    if (renderer == nullptr) {
        renderer = std::make_unique<QSvgRenderer>(AppPaths::asset(asset));
    }
    if (renderer->isValid()) {
        renderer->render(&painter, QRectF(rect));
    }
}

// Turns a y into a row, or -1 above the list, past its end or in the gap under a card. With a
// pitch of 86, y 100 is 14 into row 1 and hits it, while y 170 is 84 into row 1, past the 76 of
// the card, and gives -1. Negative values are caught first, as -5 / 86 would round to row 0. Both
// lists use this, so their gaps must stay equal.
int listRowAt(int y, int pitch, qsizetype count) {
    if (y < 0) {
        return -1;
    }
    const int row = y / pitch;
    return row < count && y - row * pitch < pitch - DuesListView::gap ? row : -1;
}

}  // namespace

// --- Dues

DuesListView::DuesListView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DuesListView"));
    setFixedHeight(0);
}

void DuesListView::setParties(const QList<DuePartyListDatum> &parties) {
    m_parties = parties;
    const int rows = int(m_parties.size());
    // There is no gap after the last card: three parties take 3 * 86 - 10 = 248 pixels.
    setFixedHeight(rows == 0 ? 0 : rows * (cardHeight + gap) - gap);
    update();
}

QString DuesListView::letterOf(const DuePartyListDatum &party) {
    if (!party.party_name) {
        return QStringLiteral("W");
    }
    if (party.party_name->isEmpty()) {
        return QStringLiteral("Walk In Customer");
    }
    return party.party_name->left(1).toUpper();
}

QRect DuesListView::cardRect(int row) const {
    return {0, row * (cardHeight + gap), width(), cardHeight};
}

// The 68 on the left clears the letter box, which ends at 60, and the 150 on the right is kept for
// the due amount and the icons. A card 400 wide leaves 182 for the number; a very narrow one gives
// zero rather than a negative width.
QRect DuesListView::numberRect(int row) const {
    const QRect card = cardRect(row);
    return {card.left() + 68, card.top() + 40, qMax(0, card.width() - 68 - 150), 22};
}

// On a card 400 wide, right() is 399, so this icon starts at 327 and the chat icon at 363, 12
// pixels after this one ends. Without a number the rectangle is empty and contains no point, so a
// tap there falls through to the card in hitAt.
QRect DuesListView::callRect(int row) const {
    if (m_parties.at(row).contact_number.value_or(QString()).isEmpty()) {
        return {};
    }
    const QRect card = cardRect(row);
    return {card.right() - 12 - 24 - 12 - 24, card.top() + 40, 24, 24};
}

QRect DuesListView::whatsappRect(int row) const {
    if (m_parties.at(row).contact_number.value_or(QString()).isEmpty()) {
        return {};
    }
    const QRect card = cardRect(row);
    return {card.right() - 12 - 24, card.top() + 40, 24, 24};
}

// The smaller targets are asked before the card, which takes whatever is left. row is written even
// when the result is none, so callers must go by the returned value first.
DuesListView::Hit DuesListView::hitAt(const QPoint &point, int *row) const {
    const int found = listRowAt(point.y(), cardHeight + gap, m_parties.size());
    if (row != nullptr) {
        *row = found;
    }
    if (found < 0 || point.x() < 0 || point.x() >= width()) {
        return Hit::none;
    }
    if (callRect(found).contains(point)) {
        return Hit::call;
    }
    if (whatsappRect(found).contains(point)) {
        return Hit::whatsapp;
    }
    if (numberRect(found).contains(point)) {
        return Hit::number;
    }
    return Hit::card;
}

void DuesListView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    int row = -1;
    const Hit hit = hitAt(event->position().toPoint(), &row);
    if (hit != Hit::none && onTap) {
        onTap(row, hit);
    }
}

void DuesListView::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int pitch = cardHeight + gap;
    // Only rows touched by the exposed area are painted: an area from y 200 to 500 covers rows 2
    // to 5. With no parties, last is -1 and the loop does not run.
    const int first = qMax(0, event->rect().top() / pitch);
    const int last = qMin(int(m_parties.size()) - 1, event->rect().bottom() / pitch);
    for (int row = first; row <= last; ++row) {
        const DuePartyListDatum &party = m_parties.at(row);
        const QRect card = cardRect(row);
        listCard(painter, card);
        const QRect box(card.left() + 12, card.top() + 14, 48, 48);
        QPainterPath boxPath;
        boxPath.addRoundedRect(QRectF(box), 10, 10);
        painter.fillPath(boxPath, listTint(0.12));
        const QString letter = letterOf(party);
        // A text longer than one character is the walk-in wording, which needs the small font and
        // wrapping to fit the 48-pixel box.
        const bool whole = letter.size() > 1;
        painter.setPen(listLetterColor());
        painter.setFont(listFont(whole ? 9 : 20, 700));
        painter.drawText(box.adjusted(2, 2, -2, -2),
                         Qt::AlignCenter | (whole ? Qt::TextWordWrap : Qt::TextSingleLine), letter);

        const QString number = party.contact_number.value_or(QString());
        const int textLeft = card.left() + 68;
        const int textWidth = qMax(0, card.width() - 68 - 150);
        painter.setPen(listTextColor());
        painter.setFont(listFont(15, 600));
        painter.drawText(QRect(textLeft, card.top() + 14, textWidth, 22),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(
                             party.party_name.value_or(QString()) + QLatin1Char(' '),
                             Qt::ElideRight, textWidth));
        painter.setPen(listSecondaryColor());
        painter.setFont(listFont(13));
        painter.drawText(numberRect(row), Qt::AlignLeft | Qt::AlignVCenter,
                         QLatin1Char(' ') + number);

        painter.setPen(QColor::fromRgba(listDueRed));
        painter.setFont(listFont(15, 700));
        painter.drawText(QRect(card.right() - 150, card.top() + 12, 138, 24),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("₹") + party.total_due.value_or(QString()));
        if (!number.isEmpty()) {
            listPicture(painter, QStringLiteral("images/call.svg"), callRect(row));
            listPicture(painter, QStringLiteral("images/whatsappicon.svg"), whatsappRect(row));
        }
    }
}

// --- Bills

BillCardsView::BillCardsView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BillCardsView"));
    setFixedHeight(0);
}

BillCardsView::~BillCardsView() = default;

namespace {

// Unlike cardKey, this leaves out the due amount and the status, so a bill keeps its actions when
// it is paid. Order A1 with id 12 gives "A1/12".
QString billCardsActionKey(const InvoiceBill &bill) {
    return bill.order_id.value_or(QString()) + QLatin1Char('/') +
           QString::number(bill.id.value_or(0));
}

}  // namespace

BillCardActions *BillCardsView::actionsAt(int row) {
    const InvoiceBill &bill = m_bills.at(row);
    // This is a reference to the hash slot, so assigning the new object also stores it. An
    // existing object is given the latest bill instead, since the list may have been reloaded
    // since its last use.
    BillCardActions *&actions = m_actions[billCardsActionKey(bill)];
    if (actions == nullptr) {
        actions = new BillCardActions(bill, this);
    } else {
        actions->setBill(bill);
    }
    return actions;
}

QString BillCardsView::cardKey(const InvoiceBill &bill) {
    return bill.order_id.value_or(QString()) + QLatin1Char('_') +
           bill.balance_due_amount.value_or(QString()) + QLatin1Char('_') +
           bill.status.value_or(QString());
}

void BillCardsView::setBills(const QList<InvoiceBill> &bills, qsizetype shown) {
    m_bills = bills;
    // Asking for 20 of 5 bills shows 5, and a negative count shows none.
    m_shown = qBound(qsizetype(0), shown, m_bills.size());
    m_faces.clear();
    m_faces.reserve(m_bills.size());
    QSet<QString> listed;
    for (const InvoiceBill &bill : std::as_const(m_bills)) {
        // Faces are worked out once here, for bills beyond the shown ones too, so that painting
        // and badge tests only look them up by row.
        m_faces.append(BillInvoiceCard::faceOf(bill));
        listed.insert(billCardsActionKey(bill));
    }
    // Actions of bills no longer listed go, unless they still guard an open page.
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        if (!listed.contains(it.key()) && !(*it)->openingInvoice() && !(*it)->openingEditor() &&
            !(*it)->editorOpen()) {
            (*it)->deleteLater();
            // erase returns the next entry, so the loop must not step forward as well. The entry
            // has to go with its object, or actionsAt would hand out a deleted one.
            it = m_actions.erase(it);
        } else {
            ++it;
        }
    }
    const int rows = int(m_shown);
    setFixedHeight(rows == 0 ? 0 : rows * (cardHeight + gap) - gap);
    update();
}

QRect BillCardsView::cardRect(int row) const {
    return {0, row * (cardHeight + gap), width(), cardHeight};
}

void BillCardsView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    // The shown count is the limit, so bills held but not yet shown cannot be hit.
    const int row = listRowAt(point.y(), cardHeight + gap, m_shown);
    if (row < 0) {
        return;
    }
    // badgeAt gets the same rectangle and face that paintEvent draws with, which keeps the tap
    // areas on the painted badges. A badge tap ends here and does not also open the bill.
    const BillInvoiceCard::Badge badge =
        BillInvoiceCard::badgeAt(cardRect(row), m_faces.at(row), point);
    if (badge != BillInvoiceCard::Badge::none) {
        actionsAt(row)->run(badge, this);
        return;
    }
    if (onTap) {
        onTap(row);
    }
}

void BillCardsView::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const int pitch = cardHeight + gap;
    const int first = qMax(0, event->rect().top() / pitch);
    const int last = qMin(int(m_shown) - 1, event->rect().bottom() / pitch);
    for (int row = first; row <= last; ++row) {
        BillInvoiceCard::paintCard(painter, cardRect(row), m_faces.at(row));
    }
}

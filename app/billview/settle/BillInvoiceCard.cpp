/*
 * Turns a bill row into a card that is painted, hit-tested and acted on. faceOf reduces the row to
 * texts and flags; paintCard and badgeAt both read that face and share badgeRect, so a badge is
 * tapped where it is drawn. A left release on a badge goes to BillCardActions, which opens the
 * view, the editor, the collection sheet or the settlement from the bill it holds. Pages and bill
 * loads end in callbacks that may outlive the card, so these hold guarded pointers, and the flags
 * against double opening are reset in them.
 */
#include "billview/settle/BillInvoiceCard.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSvgRenderer>

#include "billing/tables/BillEditorScreens.h"
#include "billview/settle/SettleBillSheet.h"
#include "billview/settle/SettleScreens.h"
#include "components/TapArea.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/theme/AppFonts.h"
#include "core/theme/MaterialIcons.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/Dialogs.h"
#include "ui/NavRouter.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Util.h"

namespace {

constexpr QRgb billCardRed = 0xFFEC3B10;
constexpr int billCardBadge = 24;
constexpr int billCardPayWidth = 56;
constexpr int billCardBadgeGap = 8;
// A private-use code point: it shows as an icon only in the font from MaterialIcons, so a label or
// painter must set that font before drawing it.
const QChar billCardEye(char16_t(0xe8f4));

// This and the colours below are functions, not constants, so each paint follows the current value
// of appIsDark.
QColor billCardBackground() {
    return appIsDark ? QColor(0x26, 0x32, 0x3A) : QColor(Qt::white);
}

QColor billCardBorder() {
    return appIsDark ? QColor(255, 255, 255, 60) : QColor(0xEB, 0xEB, 0xEB);
}

QColor billCardText() {
    return appIsDark ? QColor(Qt::white) : QColor(0x1D, 0x26, 0x2C);
}

QColor billCardTextLight() {
    return appIsDark ? QColor(0xB0, 0xB8, 0xBE) : QColor(0x6B, 0x72, 0x80);
}

// The primary colour reads poorly on the dark cards.
QColor billCardLetter() {
    return appIsDark ? QColor(0xDB, 0xE6, 0xFF) : QColor(appPrimaryColor);
}

QFont billCardFont(qreal size, int weight = 400) {
    return AppFonts::font(QStringLiteral("Manrope"), size, weight);
}

// Party fields arrive as raw JSON and may be text or a whole number: "42" and 42 both give "42".
// Null, fractions, booleans and nested values give an empty text, which callers treat as missing.
QString billCardJsonText(const rules::Json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_number_integer()) {
        return QString::number(value.get<qint64>());
    }
    return {};
}

// A text amount; none when missing or unreadable.
std::optional<Decimal> billCardAmount(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    // An approximate parse is refused like an unreadable one, so no inexact amount reaches the
    // card or the settlement.
    const auto value = Decimal::parse(QStringView(*text).trimmed());
    return value && !value->isApproximate() ? value : std::nullopt;
}

// An amount the card cannot read shows as a dash, never as 0.00.
QString billCardMoney(const std::optional<Decimal> &amount) {
    return amount ? QStringLiteral("₹") + amount->rounded(2).toString() : QStringLiteral("—");
}

void billCardPencil(QPainter &painter, const QRect &rect) {
    // Loaded on the first pencil drawn and kept for the life of the program, so painting a long
    // list does not read the file for each card. An asset that fails to load leaves the badge
    // blank but still tappable.
    static QSvgRenderer *renderer = nullptr;
    if (renderer == nullptr) {
        renderer = new QSvgRenderer(AppPaths::asset(QStringLiteral("svg/edit-pencil.svg")));
    }
    if (renderer->isValid()) {
        renderer->render(&painter, QRectF(rect).adjusted(3, 3, -3, -3));
    }
}

}  // namespace

// --- Face

BillCardFace BillInvoiceCard::faceOf(const InvoiceBill &bill) {
    BillCardFace face;
    face.published = bill.status == QStringLiteral("1");
    face.draft = bill.status == QStringLiteral("2");
    face.cancel = bill.status == QStringLiteral("3");
    // dueRead keeps "unreadable" apart from a real zero; due folds both into 0. Tests that must
    // tell them apart use dueRead.
    const std::optional<Decimal> dueRead = billCardAmount(bill.balance_due_amount);
    const Decimal due = dueRead.value_or(Decimal());
    // A due the card cannot read keeps its badge while the bill says it is not paid.
    const QString payment = bill.payment_status.value_or(QString()).trimmed().toLower();
    const bool unpaid = payment == QStringLiteral("due") || payment == QStringLiteral("partial");
    // A readable amount decides alone: "0.00" owes nothing even when the payment status says
    // "due". Only without a readable amount does the status count, so a missing due with "partial"
    // still owes.
    const bool owing = face.published && (dueRead ? due > Decimal() : unpaid);
    // What a credit note leaves open is the shop's refund, never the customer's due.
    face.hasDue = owing && bill.bill_type != 2;
    // Collecting needs no readable amount, while the rupee badge below does, because settleAmount
    // falls back to 0 when the due cannot be read.
    face.canPay = face.hasDue && bill.need_settlement == 2;
    const bool noParty = bill.party_id.is_null();
    // Only a published bill with something still due is settled, and for what is due.
    face.rupee = !face.canPay && face.hasDue && dueRead && bill.need_settlement == 1 && noParty;
    face.view = face.published;
    // Tests owing rather than hasDue, so an open credit note (type 2) keeps its edit badge
    // although it shows no due. A bill carrying extra_data gets no edit badge.
    face.edit = bill.extra_data.is_null() && owing;
    face.pay = face.canPay;
    face.settleAmount = due;

    const QString name = billCardJsonText(bill.party_name);
    // Only a name that is present but empty puts the whole phrase in the avatar; a null name falls
    // to the other branch and shows "W". Both give the same walk-in name line.
    if (bill.party_name.is_string() && name.isEmpty()) {
        face.avatar = QStringLiteral("Walk In Customer");
        face.avatarWhole = true;
    } else {
        face.avatar = name.isEmpty() ? QStringLiteral("W") : name.left(1).toUpper();
    }
    // Only the part before the first space is kept: "Ravi Kumar" shows as "RAVI", with "R" in the
    // avatar.
    face.nameLine = name.isEmpty() ? QStringLiteral("WALK IN CUSTOMER")
                                   : name.section(QLatin1Char(' '), 0, 0).toUpper();
    face.contact = billCardJsonText(bill.contact_number);
    if (bill.invoice_date) {
        face.dateText = bill.invoice_date->toQDateTime().toString(QStringLiteral("dd MMM yyyy"));
    }
    // Type 3 shows what was last paid in place of the bill total. An unreadable value reads
    // "Total: —".
    face.totalText =
        QStringLiteral("Total: ") +
        billCardMoney(billCardAmount(bill.bill_type == 3 ? bill.last_paid_amount.toOptional()
                                                         : bill.total_amount));
    if (face.hasDue) {
        face.dueText =
            dueRead ? QStringLiteral("Due: ") + billCardMoney(dueRead) : QStringLiteral("Due");
    }
    if (face.published) {
        face.numberText = QLatin1Char('#') + bill.invoice_id;
    }
    return face;
}

QRect BillInvoiceCard::badgeRect(const QRect &card, const BillCardFace &face, Badge badge) {
    // The 72 must match the divider in paintCard. On a card 112 high with top 0, bottom is 111, so
    // centreY is 72 + 39 / 2 + 1 = 92 and the badges span 80 to 103.
    const int dividerY = card.top() + 72;
    const int centreY = dividerY + (card.bottom() - dividerY) / 2 + 1;
    int right = card.right() - 12;
    // From the right edge: Pay, edit, view, rupee.
    const auto take = [&](bool shown, int width) {
        if (!shown) {
            return QRect();
        }
        const QRect r(right - width + 1, centreY - billCardBadge / 2, width, billCardBadge);
        right -= width + billCardBadgeGap;
        return r;
    };
    const QRect pay = take(face.pay, billCardPayWidth);
    const QRect edit = take(face.edit, billCardBadge);
    const QRect view = take(face.view, billCardBadge);
    const QRect rupee = take(face.rupee, billCardBadge);
    switch (badge) {
        case Badge::pay:
            return pay;
        case Badge::edit:
            return edit;
        case Badge::view:
            return view;
        case Badge::rupee:
            return rupee;
        case Badge::none:
            break;
    }
    return {};
}

BillInvoiceCard::Badge BillInvoiceCard::badgeAt(const QRect &card, const BillCardFace &face,
                                                const QPoint &point) {
    // The slack of 4 on each side is half of billCardBadgeGap, so the widened areas of shown
    // neighbours meet without overlapping: edit reaches 347 where Pay begins at 348. More slack or
    // a smaller gap would let this loop's order decide taps between them.
    for (Badge badge : {Badge::rupee, Badge::view, Badge::edit, Badge::pay}) {
        // A little slack around the small badges.
        if (badgeRect(card, face, badge).adjusted(-4, -4, 4, 4).contains(point)) {
            return badge;
        }
    }
    return Badge::none;
}

void BillInvoiceCard::paintCard(QPainter &painter, const QRect &card, const BillCardFace &face) {
    // Lists draw many cards with one painter, so the pen, font and render hint changed here are
    // put back by the restore at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath cardPath;
    // The half-pixel inset keeps the 1 px border inside the card, since a pen is centred on its
    // path and would otherwise spill half its width over the edge.
    cardPath.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(cardPath, billCardBackground());
    painter.setPen(QPen(billCardBorder(), 1));
    painter.drawPath(cardPath);

    const QRect box(card.left() + 12, card.top() + 12, 44, 44);
    QPainterPath boxPath;
    boxPath.addRoundedRect(QRectF(box), 10, 10);
    QColor tint(appPrimaryColor);
    tint.setAlphaF(0.12f);
    painter.fillPath(boxPath, tint);
    painter.setPen(billCardLetter());
    // The whole phrase wraps in small type within the 44 px box; a single letter gets the large
    // font.
    if (face.avatarWhole) {
        painter.setFont(billCardFont(8, 700));
        painter.drawText(box.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                         face.avatar);
    } else {
        painter.setFont(billCardFont(18, 700));
        painter.drawText(box, Qt::AlignCenter, face.avatar);
    }

    const int textLeft = box.right() + 12;
    const int amountWidth = 150;
    const int textWidth = qMax(0, card.right() - amountWidth - textLeft);
    painter.setPen(billCardText());
    painter.setFont(billCardFont(14, 700));
    painter.drawText(QRect(textLeft, card.top() + 10, textWidth, 20),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(face.nameLine, Qt::ElideRight, textWidth));
    painter.setFont(billCardFont(12));
    painter.setPen(billCardTextLight());
    // The date takes the contact's place when there is no contact: it starts 30 below the card's
    // top then, and 46 below it otherwise.
    int lineTop = card.top() + 30;
    if (!face.contact.isEmpty()) {
        painter.drawText(QRect(textLeft, lineTop, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(face.contact, Qt::ElideRight, textWidth));
        lineTop += 16;
    }
    if (!face.dateText.isEmpty()) {
        painter.drawText(QRect(textLeft, lineTop, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         face.dateText);
    }

    const QRect amount(card.right() - amountWidth - 12, card.top() + 10, amountWidth, 20);
    painter.setPen(billCardText());
    painter.setFont(billCardFont(14, 700));
    painter.drawText(amount, Qt::AlignRight | Qt::AlignVCenter, face.totalText);
    if (!face.dueText.isEmpty()) {
        painter.setFont(billCardFont(12, 600));
        // The font must be set before this measurement, as fontMetrics follows the painter's
        // current font. The 16 added gives 8 px of padding on either side of the text.
        const int chipWidth = painter.fontMetrics().horizontalAdvance(face.dueText) + 16;
        const QRect chipRect(amount.right() - chipWidth, amount.bottom() + 6, chipWidth, 22);
        QPainterPath chipPath;
        chipPath.addRoundedRect(QRectF(chipRect), 11, 11);
        painter.fillPath(chipPath, QColor(0xEC, 0x3B, 0x10, 30));
        painter.setPen(QColor::fromRgba(billCardRed));
        painter.drawText(chipRect, Qt::AlignCenter, face.dueText);
    }

    const int dividerY = card.top() + 72;
    painter.setPen(QPen(billCardBorder(), 1));
    painter.drawLine(card.left() + 12, dividerY, card.right() - 12, dividerY);
    const QRect bottom(card.left() + 12, dividerY + 4, card.width() - 24,
                       card.bottom() - dividerY - 6);

    // The badges first, so the number knows the width left to it.
    int badgesLeft = bottom.right();
    for (Badge badge : {Badge::rupee, Badge::view, Badge::edit, Badge::pay}) {
        const QRect r = badgeRect(card, face, badge);
        // Hidden badges have an empty rectangle; letting one through would pull badgesLeft to 0
        // and leave the number no room.
        if (r.isEmpty()) {
            continue;
        }
        badgesLeft = qMin(badgesLeft, r.left());
        QPainterPath path;
        switch (badge) {
            case Badge::rupee:
                path.addEllipse(QRectF(r));
                painter.fillPath(path, QColor(0xFA, 0xCC, 0x15));
                painter.setPen(QColor(0x1D, 0x26, 0x2C));
                painter.setFont(billCardFont(13, 800));
                painter.drawText(r, Qt::AlignCenter, QStringLiteral("₹"));
                break;
            case Badge::view:
                painter.setFont(MaterialIcons::font(20));
                painter.setPen(QColor(0x16, 0xA3, 0x4A));
                painter.drawText(r, Qt::AlignCenter, QString(billCardEye));
                break;
            case Badge::edit:
                billCardPencil(painter, r);
                break;
            case Badge::pay:
                path.addRoundedRect(QRectF(r), 8, 8);
                painter.fillPath(path, QColor(appPrimaryColor));
                painter.setPen(Qt::white);
                painter.setFont(billCardFont(12, 700));
                painter.drawText(r, Qt::AlignCenter, TranslateX::tr(QStringLiteral("Pay")));
                break;
            case Badge::none:
                break;
        }
    }

    // Set again after the loop because the badges change the font, and both the number and the
    // tags below are measured with it.
    painter.setFont(billCardFont(12, 600));
    int x = bottom.left();
    // With Pay, edit and view on a card 420 wide, badgesLeft is 288, so the number may run from 12
    // to about 280 before it is elided.
    const int freeRight = badgesLeft - 8;
    if (!face.numberText.isEmpty()) {
        painter.setPen(billCardText());
        const int width = qMax(0, freeRight - x);
        const QString number =
            painter.fontMetrics().elidedText(face.numberText, Qt::ElideRight, width);
        painter.drawText(QRect(x, bottom.top(), width, bottom.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, number);
        x += painter.fontMetrics().horizontalAdvance(number) + 12;
    }
    // Draws a pill at x and moves x past it, so tags line up from left to right. A face from
    // faceOf that is draft or cancelled has neither number nor badges, so its tag starts at the
    // left edge with the row to itself.
    const auto tag = [&](const QString &text, const QColor &color) {
        const int w = painter.fontMetrics().horizontalAdvance(text) + 16;
        const QRect r(x, bottom.center().y() - 11, w, 22);
        QPainterPath path;
        path.addRoundedRect(QRectF(r), 11, 11);
        QColor fill = color;
        fill.setAlpha(36);
        painter.fillPath(path, fill);
        painter.setPen(color);
        painter.drawText(r, Qt::AlignCenter, text);
        x += w + 8;
    };
    if (face.draft) {
        tag(QStringLiteral("Draft / Estimate"), QColor(0xF5, 0x9E, 0x0B));
    }
    if (face.cancel) {
        tag(QStringLiteral("Cancel"), QColor::fromRgba(billCardRed));
    }
    painter.restore();
}

// --- The widget

BillInvoiceCard::BillInvoiceCard(InvoiceBill bill, QWidget *parent)
    : QWidget(parent), m_face(faceOf(bill)), m_actions(new BillCardActions(std::move(bill), this)) {
    // m_face is declared before m_actions, so faceOf reads the bill before std::move hands it on;
    // swapping the two members would build the face from a moved-from bill. The face is worked out
    // only here: calling setBill on the actions does not change what this card paints.
    setObjectName(QStringLiteral("BillInvoiceCard"));
    setFixedHeight(cardHeight);
    setMouseTracking(true);
}

BillInvoiceCard::~BillInvoiceCard() = default;

void BillInvoiceCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintCard(painter, rect(), m_face);
}

void BillInvoiceCard::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Uses the same rect() and face as paintEvent, which keeps the tap areas on the painted
    // badges.
    const Badge badge = badgeAt(rect(), m_face, event->position().toPoint());
    if (badge != Badge::none) {
        m_actions->run(badge, this);
    }
}

// --- Actions

BillCardActions::BillCardActions(InvoiceBill bill, QObject *parent)
    : QObject(parent), m_bill(std::move(bill)) {}

BillCardActions::~BillCardActions() = default;

void BillCardActions::run(Badge badge, QWidget *context) {
    switch (badge) {
        case Badge::rupee:
            _openWalkInSettle(context);
            break;
        case Badge::view:
            _openInvoice(context);
            break;
        case Badge::edit:
            _openEditInvoice(context);
            break;
        case Badge::pay:
            _openPaySheet(context);
            break;
        case Badge::none:
            break;
    }
}

void BillCardActions::_openInvoice(QWidget *context) {
    if (m_openingInvoice) {
        return;
    }
    // Stays set until the opened page is popped, not just while it opens, so a second tap cannot
    // stack the same bill twice.
    m_openingInvoice = true;
    const QPointer<BillCardActions> self(this);
    // The card can be destroyed while the page is up, for instance when its list is rebuilt, so
    // the flag is reached through a QPointer.
    BillActions::view(m_bill.order_id.value_or(QString()), context, Completion<>([self] {
                          if (self) {
                              self->m_openingInvoice = false;
                          }
                      }));
}

bool BillCardActions::editorShown() const {
    // m_editor empties itself when the screen is destroyed. An editor that is alive but covered by
    // other pages does not count as shown, so unlike editorOpen this lets the bill be edited
    // again.
    if (!m_editor) {
        return false;
    }
    const std::optional<PanelPage> top = appContainer().read(panelNavProvider)->current();
    return top && top->screen == m_editor;
}

void BillCardActions::_openEditInvoice(QWidget *context) {
    if (m_openingEditor || editorShown()) {
        return;
    }
    // The rights come first: a refused editor loads nothing and fills no cart.
    const auto refuse = [](qint64 billType, QWidget *over) {
        // The page comes from makeBillEditor as usual, but without an orderId, and m_editor is not
        // set, so a refusal never blocks a later tap.
        BillEditorArgs args;
        args.isEdit = true;
        const BillEditorPage refused = makeBillEditor(billType, args);
        NavRouter::push(false, refused.pageName, refused.screen, over);
    };
    // Judged by the list row first, where a missing type counts as 1, so a bill already known to
    // be refused costs no request.
    if (const qint64 rowType = m_bill.bill_type.value_or(1); !billEditorAllowed(rowType)) {
        refuse(rowType, context);
        return;
    }
    // Covers the time between the tap and the push, when m_editor is still empty and editorShown
    // cannot stop a second tap. Each path of the callback that finds the card alive must clear it,
    // or editing stays blocked for this card.
    m_openingEditor = true;
    const LoadingHandle loading = showLoading(context);
    const QPointer<BillCardActions> self(this);
    const QPointer<QWidget> screen(context);
    AddBusinesProvider *business = appContainer().read(addBusinesProvider);
    // No context: the dialog closes even when the card has left the list meanwhile.
    business->getgetbill(
        m_bill.order_id.value_or(QString()), nullptr,
        Completion<bool>([self, screen, loading, business, refuse](bool loaded) {
            // Comes before every return, so success, failure and refusal all close the loading
            // dialog, even if the card is gone.
            hideLoading(loading);
            if (!loaded || !business->billDetails()) {
                if (screen) {
                    Util::showSnackBar(screen, QStringLiteral("Unable to load invoice"));
                }
                if (self) {
                    self->m_openingEditor = false;
                }
                return;
            }
            // Copied out of the provider, so the prefill works on its own data even while it
            // changes the provider's state.
            const BillDetailsModel details = *business->billDetails();
            const qint64 billType =
                details.data && details.data->bill ? details.data->bill->bill_type.value_or(1) : 1;
            // Checked again with the type of the loaded bill, which may differ from the one in the
            // list row. It has to precede the prefill, which would otherwise fill the cart for an
            // editor that is refused.
            if (!billEditorAllowed(billType)) {
                if (self) {
                    self->m_openingEditor = false;
                }
                if (screen) {
                    refuse(billType, screen);
                }
                return;
            }
            business->prefillInvoiceForEdit(details);
            if (!self) {
                return;
            }
            BillEditorArgs args;
            args.isEdit = true;
            // Read back from the provider after the prefill, not taken from the list row.
            args.orderId = business->editingBillId();
            const BillEditorPage editor = makeBillEditor(billType, args);
            // A saved editor is left on the stack under the pages opened after the save, so
            // the guard ends once the editor is open; while it is on top a tap does nothing.
            self->m_editor = editor.screen;
            NavRouter::push(false, editor.pageName, editor.screen, screen,
                            Completion<QVariant>([self](const QVariant &) {
                                if (self) {
                                    self->m_editor.clear();
                                }
                            }));
            // Released only after the push, when m_editor already guards the open page, so there
            // is no gap between the two guards.
            self->m_openingEditor = false;
        }));
}

void BillCardActions::_openPaySheet(QWidget *context) {
    PayRecoveryRequest request;
    // A missing text becomes a JSON null instead of being left out, so the sheet finds all the
    // keys set below whatever the row lacks.
    const auto textOr = [](const std::optional<QString> &text) {
        return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json();
    };
    request.bill = nlohmann::ordered_json::object();
    request.bill["id"] = m_bill.id ? nlohmann::ordered_json(*m_bill.id) : nlohmann::ordered_json();
    request.bill["order_id"] = textOr(m_bill.order_id);
    request.bill["balance_due_amount"] = textOr(m_bill.balance_due_amount);
    request.bill["last_paid_amount"] = textOr(m_bill.last_paid_amount);
    request.bill["total_amount"] = textOr(m_bill.total_amount);
    request.bill["payment_status"] = textOr(m_bill.payment_status);
    request.billTypes = m_bill.bill_type ? QString::number(*m_bill.bill_type) : QString();
    // Text and whole-number ids both arrive as text; a bill without a party passes an empty one.
    request.partyId = billCardJsonText(m_bill.party_id);
    request.refreshPartyPayments = true;
    // The request is captured by value because the sheet may be built after this function has
    // returned.
    Util::showAdaptiveSheet(context, [request](QWidget *parent) {
        QWidget *sheet = makePayRecovery(request);
        sheet->setParent(parent);
        return sheet;
    });
}

void BillCardActions::_openWalkInSettle(QWidget *context) {
    // The due is worked out from m_bill at the tap, so a bill replaced through setBill is settled
    // for its new balance: with a total of 500 and 200 still due, the sheet asks for 200.
    SettleBillSheetArgs args;
    args.orderId = m_bill.order_id.value_or(QString());
    args.businessId = m_bill.bussiness_id.value_or(0);
    // What is still due, so a partly paid bill is not asked for its whole total again.
    args.dueAmount = BillInvoiceCard::faceOf(m_bill).settleAmount;
    args.defaultAccountId = m_bill.last_payment_mode_id;
    args.isWalkIn = true;
    args.billId = m_bill.id;
    SettleBillSheet::show(context, std::move(args));
}

// --- The view button of other lists

BillActionsRow::BillActionsRow(const QString &billId, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BillActionsRow"));
    // Returns before any layout or icon is made, so m_icon stays null and _icon() must be checked
    // by callers that may pass an empty id. The zero size keeps the row from taking space even if
    // it is shown later.
    if (billId.isEmpty()) {
        hide();
        setFixedSize(0, 0);
        return;
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The id is copied into the handler since the reference ends with the constructor; `this`
    // stays valid because the icon is this row's child.
    auto *icon = new TapArea([this, billId] { BillActions::view(billId, this); }, this);
    icon->setObjectName(QStringLiteral("BillActionsView"));
    icon->setFixedSize(22, 22);
    auto *glyph = new QHBoxLayout(icon);
    glyph->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QString(billCardEye), icon);
    label->setFont(MaterialIcons::font(18));
    label->setStyleSheet(QStringLiteral("color: #16A34A;"));
    glyph->addWidget(label, 0, Qt::AlignCenter);
    row->addWidget(icon);
    m_icon = icon;
}

BillActionsRow::~BillActionsRow() = default;

namespace BillActions {

void view(const QString &billId, QWidget *context, Completion<> done) {
    SettleBillViewRequest request;
    request.billId = billId;
    // The page's result is dropped: `done` reports only that the page has closed, which is what
    // _openInvoice waits for to accept taps again.
    NavRouter::push(false, QStringLiteral("BillInvoiceScreen"), makeSettleBillView(request),
                    context, Completion<QVariant>([done](const QVariant &) { done(); }));
}

}  // namespace BillActions

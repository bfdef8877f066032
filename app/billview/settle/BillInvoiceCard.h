#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "core/async/Completion.h"
#include "models/BillInvoiceListModel.h"
#include "models/rules/Decimal.h"

class QPainter;

// What a bill card shows of one bill row, worked out once per row.
struct BillCardFace {
    bool published = false;  // status "1"
    bool draft = false;      // status "2"
    bool cancel = false;     // status "3"
    bool hasDue = false;     // published with a balance due above 0
    bool canPay = false;     // ... and needing no settlement: the due is collected
    bool rupee = false;      // a published walk-in bill waiting for settlement, with a due
    bool view = false;
    bool edit = false;
    bool pay = false;
    QString avatar;
    bool avatarWhole = false;  // the avatar holds the whole "Walk In Customer"
    QString nameLine;
    QString contact;
    QString dateText;
    QString totalText;
    QString dueText;       // empty without a due
    QString numberText;    // "#" and the invoice number of a published bill
    Decimal settleAmount;  // what the rupee badge settles: the balance due
};

// The actions of one bill's card: view, edit (the editor of the bill's kind), Pay (the dues
// collection sheet) and the walk-in settlement of the rupee badge. While a view or an
// editor of the bill is being opened or is the page on top, another tap on the same does
// nothing.
class BillCardActions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillCardActions)
public:
    enum class Badge { none, rupee, view, edit, pay };

    explicit BillCardActions(InvoiceBill bill, QObject *parent = nullptr);
    ~BillCardActions() override;

    void setBill(InvoiceBill bill) { m_bill = std::move(bill); }
    const InvoiceBill &bill() const { return m_bill; }
    bool openingInvoice() const { return m_openingInvoice; }
    bool openingEditor() const { return m_openingEditor; }
    // The editor this card opened is still on the panel stack.
    bool editorOpen() const { return !m_editor.isNull(); }

    void run(Badge badge, QWidget *context);
    void _openInvoice(QWidget *context);
    void _openEditInvoice(QWidget *context);
    void _openPaySheet(QWidget *context);
    void _openWalkInSettle(QWidget *context);

private:
    bool editorShown() const;

    InvoiceBill m_bill;
    bool m_openingInvoice = false;
    bool m_openingEditor = false;
    QPointer<QWidget> m_editor;
};

// The card of one bill in the bill lists: party, date, total and due, the status tags and
// the badges of the actions that fit the bill. Lists with many bills paint the cards
// themselves with paintCard and hit-test them with badgeAt; the widget is one card.
class BillInvoiceCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillInvoiceCard)
public:
    using Badge = BillCardActions::Badge;
    static constexpr int cardHeight = 112;

    explicit BillInvoiceCard(InvoiceBill bill, QWidget *parent = nullptr);
    ~BillInvoiceCard() override;

    static BillCardFace faceOf(const InvoiceBill &bill);
    static void paintCard(QPainter &painter, const QRect &card, const BillCardFace &face);
    // Empty for a badge the face does not show.
    static QRect badgeRect(const QRect &card, const BillCardFace &face, Badge badge);
    static Badge badgeAt(const QRect &card, const BillCardFace &face, const QPoint &point);

    const BillCardFace &face() const { return m_face; }
    BillCardActions *actions() const { return m_actions; }
    QRect badgeRect(Badge badge) const { return badgeRect(rect(), m_face, badge); }

    QSize sizeHint() const override { return {420, cardHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    BillCardFace m_face;
    BillCardActions *m_actions;
};

// The small view button other lists put beside a bill; an empty id shows nothing.
class BillActionsRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillActionsRow)
public:
    explicit BillActionsRow(const QString &billId, QWidget *parent = nullptr);
    ~BillActionsRow() override;

    QWidget *_icon() const { return m_icon; }

private:
    QWidget *m_icon = nullptr;
};

namespace BillActions {
// Opens the bill view of the id on the panel stack; done once that page is popped.
void view(const QString &billId, QWidget *context = nullptr, Completion<> done = {});
}  // namespace BillActions

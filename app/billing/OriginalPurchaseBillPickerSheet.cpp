/*
 * Lists one supplier's purchase bills with a search box and hands the tapped one back through the
 * route that holds the sheet. The constructor builds the widgets, subscribes to the search text
 * and the business state, requests the bills if none are held, then filters once. After that, a
 * change signal from either source runs refilter(), which replaces the list rows and m_shown
 * together. A row's position is therefore also its index in m_shown, which is how choose() gets
 * from a click to the full bill.
 */
#include "billing/OriginalPurchaseBillPickerSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "billing/PurchaseReturnLines.h"
#include "components/FormTextField.h"
#include "components/Nodata.h"
#include "components/SearchField.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"
#include "ui/NavRoute.h"

namespace {

// refilter() writes these roles and the delegate's paint() reads them, so a new one needs both.
// They start above Qt::UserRole to stay clear of the roles Qt itself uses.
enum PickerRole { kPickerBillNo = Qt::UserRole + 1, kPickerParty, kPickerAmount };

// One painted row a bill: the bill number over the party, the amount at the end, a thin
// divider below; no widget per row.
class PurchaseBillRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The fixed height sets the text layout: 58 less the 6 px margins at top and bottom leaves 46,
    // which paint() splits into two lines of 23.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        return {option.rect.width(), 58};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        // The view uses one painter for many rows, so the font and pen set here must be undone by
        // the restore() at the end.
        painter->save();
        const QRect box = option.rect.adjusted(12, 6, -12, -6);
        if (option.state & QStyle::State_MouseOver) {
            painter->fillRect(option.rect, QColor(0x3F, 0x51, 0xB5, 18));
        }
        QFont bold = option.font;
        bold.setPixelSize(14);
        bold.setWeight(QFont::DemiBold);
        QFont small = option.font;
        small.setPixelSize(12);
        const QString amount = index.data(kPickerAmount).toString();
        painter->setFont(bold);
        // Measured while the bold font is set, since the amount is drawn in it. Both left-hand
        // texts stop 8 px short of this width, so a long party name cannot run under the amount.
        const int amountWidth = painter->fontMetrics().horizontalAdvance(amount) + 8;
        painter->setPen(appIsDark ? QColor(Qt::white) : QColor(0x21, 0x21, 0x21));
        painter->drawText(box.adjusted(0, 0, -amountWidth, -box.height() / 2),
                          Qt::AlignLeft | Qt::AlignVCenter, index.data(kPickerBillNo).toString());
        painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, amount);
        painter->setFont(small);
        painter->setPen(QColor(0x75, 0x75, 0x75));
        painter->drawText(box.adjusted(0, box.height() / 2, -amountWidth, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, index.data(kPickerParty).toString());
        painter->setPen(QColor(0xE0, 0xE0, 0xE6));
        painter->drawLine(option.rect.bottomLeft() + QPoint(12, 0),
                          option.rect.bottomRight() - QPoint(12, 0));
        painter->restore();
    }
};

// An empty order_id counts as missing: with order_id "" and id 42 the result is "42". With
// neither, it is empty and the row reads just "Bill #".
QString pickerBillNumber(const InvoiceBill &bill) {
    if (bill.order_id && !bill.order_id->isEmpty()) {
        return *bill.order_id;
    }
    return bill.id ? QString::number(*bill.id) : QString();
}

}  // namespace

// The loading check prevents a second request while one is running. The function returns no rows;
// the sheet picks them up from the business state's changed signal.
void loadPurchaseBillsIfEmpty(AddBusinesProvider &business, QObject *context) {
    if (!business.billList().isEmpty() || business.billListLoading()) {
        return;
    }
    business::BillListQuery query;
    query.business_id = business.selectedBusiness() && business.selectedBusiness()->business_id
                            ? QString::number(*business.selectedBusiness()->business_id)
                            : QString();
    // Purchase bills only: a page of debit notes would leave nothing to pick.
    query.bill_type = QStringLiteral("3");
    business.getgetbilllist(query, context);
}

OriginalPurchaseBillPickerSheet::OriginalPurchaseBillPickerSheet(qint64 supplierId, QWidget *parent)
    : QWidget(parent),
      m_business(*appContainer().read(addBusinesProvider)),
      m_supplierId(supplierId) {
    setObjectName(QStringLiteral("OriginalPurchaseBillPickerSheet"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // the rule for the object name above take effect.
    setAttribute(Qt::WA_StyledBackground);
    // appIsDark is read inside the lambda, so each run builds the sheet from the theme in force at
    // that moment.
    ThemePalette::followStyle(this, [] {
        return QStringLiteral(
                   "#OriginalPurchaseBillPickerSheet { background: %1; } QLabel { color: %2; } "
                   "#pickerRows { background: transparent; }")
            .arg(appIsDark ? QStringLiteral("#1E1E1E") : QStringLiteral("white"),
                 appIsDark ? QStringLiteral("white") : QStringLiteral("#212121"));
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Select Bill"), this);
    title->setObjectName(QStringLiteral("pickerTitle"));
    QFont font = title->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);

    m_search = new TextEditingController({}, this);
    auto *search = new SearchField(m_search,
                                   {.bgcolor = QStringLiteral("#858597"),
                                    .hintcolor = QStringLiteral("#858597"),
                                    .hinttext = QStringLiteral("Search bill no."),
                                    .leftpadding = 8,
                                    .textcolor = QStringLiteral("#212121")},
                                   this);
    search->setObjectName(QStringLiteral("pickerSearch"));
    column->addWidget(search);

    m_rows = new QListWidget(this);
    m_rows->setObjectName(QStringLiteral("pickerRows"));
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setMouseTracking(true);
    m_rows->setItemDelegate(new PurchaseBillRowDelegate(m_rows));
    m_rows->setMinimumHeight(260);
    connect(m_rows, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(m_rows->row(item)); });
    column->addWidget(m_rows, 1);
    m_empty = new Nodata({.message = QStringLiteral("No bills found for this supplier")}, this);
    m_empty->setObjectName(QStringLiteral("pickerEmpty"));
    column->addWidget(m_empty, 1);

    // Both connections come before the load, so a change signalled during that call is not missed.
    connect(m_search, &TextEditingController::changed, this,
            &OriginalPurchaseBillPickerSheet::refilter);
    connect(&m_business, &AddBusinesProvider::changed, this,
            &OriginalPurchaseBillPickerSheet::refilter);
    loadPurchaseBillsIfEmpty(m_business, this);
    // Needed even after the load call: when the list is already filled, that call returns early
    // and no signal would fill the rows.
    refilter();
}

void OriginalPurchaseBillPickerSheet::refilter() {
    QList<InvoiceBill> rows =
        purchasereturn::pickerRows(m_business.billList(), m_supplierId, m_search->text());
    // This deletes the old items, so no QListWidgetItem pointer may be kept across a refilter.
    m_rows->clear();
    for (const InvoiceBill &bill : std::as_const(rows)) {
        auto *item = new QListWidgetItem(m_rows);
        item->setData(kPickerBillNo, QStringLiteral("Bill #") + pickerBillNumber(bill));
        // The party name is a loosely typed value; anything but a string, such as null, leaves the
        // second line blank.
        item->setData(kPickerParty,
                      bill.party_name.is_string() ? rules::textForm(bill.party_name) : QString());
        item->setData(kPickerAmount,
                      QStringLiteral("\u20B9") + bill.total_amount.value_or(QString()));
    }
    // Moved only after the loop, which still reads rows. No click can arrive between the two
    // updates, as both happen in one call.
    m_shown = std::move(rows);
    m_rows->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
}

void OriginalPurchaseBillPickerSheet::choose(qsizetype index) {
    // Also covers -1, which QListWidget::row() gives for an item it does not hold.
    if (index < 0 || index >= m_shown.size()) {
        return;
    }
    const InvoiceBill &bill = m_shown.at(index);
    QVariantMap result;
    // Both keys are always present; a missing value is an invalid QVariant. The numeric id is
    // passed as text, so 42 becomes "42".
    result.insert(QStringLiteral("orderId"), bill.order_id ? QVariant(*bill.order_id) : QVariant());
    result.insert(QStringLiteral("id"), bill.id ? QVariant(QString::number(*bill.id)) : QVariant());
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(result);
    }
}

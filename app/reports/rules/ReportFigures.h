#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/base/PageType.h"
#include "models/PurchaseReportModel.h"
#include "models/ReportEntry.h"
#include "models/SaleReportModel.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"

// What the report screen shows, worked out apart from the widgets.
namespace reportfigures {

// What differs between the report kinds; a kind without a report gets "Report" and nothing.
struct ReportKindInfo {
    QString title;
    QString periodTitle;
    std::optional<ReportEntryKind> entries;
    QString billType;  // of the export files, empty when none
    QStringList chips;
    bool isReturn = false;
    bool hasSummary = false;
};
const ReportKindInfo &kindInfo(PageType type);

// A loosely typed amount: a number as it is, a text without "," and "₹" read as a number,
// anything else none.
std::optional<Decimal> _num(const rules::Json &value);

// A percentage of 0 to 100 as the share of a bar, clamped to 0..1; 0 when absent.
double _pctToFraction(const std::optional<Decimal> &percentage);
// The same percentage as the whole number shown beside the bar: clamped, halves up.
int percentShown(const std::optional<Decimal> &percentage);

// Each shift's share of the largest shift amount, that largest taken as at least 1.
QList<double> shiftFractions(const QList<PaymentShiftBreakdown> &shifts);

// One element of the sale report's top categories as an initial row.
struct CategoryRow {
    QString name;
    QString sub;
    QString amount;
    QString note;
};
CategoryRow categoryRow(const rules::Json &element);

// A pill's text and whether it is green (else orange).
struct Pill {
    QString text;
    bool green = false;
};
Pill vendorPill(const TopVendor &vendor);
Pill entryPill(const ReportEntry &entry);
// "Published", "Draft" or "Cancelled" for the bill state codes "1" to "3"; other texts as
// they are.
QString billStateName(const QString &status);

// A count as the number's own text: 12, or 2.5 when it came with decimals; 0 when absent.
QString countText(const std::optional<Decimal> &count);

}  // namespace reportfigures

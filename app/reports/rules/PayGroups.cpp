/*
 * Folds the sale report's payment rows into groups by lower-cased type. One pass does it: a row
 * finds or creates its group through a hash from key to list position, adds its amount to the
 * total and appends one sub-line. A small table supplies the label and icon.
 */
#include "reports/rules/PayGroups.h"

#include <QHash>

namespace paygroups {

namespace {

struct KnownPayKind {
    const char *label;
    const char *icon;
};

const QHash<QString, KnownPayKind> &knownPayKinds() {
    static const QHash<QString, KnownPayKind> kinds{
        {QStringLiteral("cash"), {"Cash Sales", "assets/svg/cashsale.svg"}},
        {QStringLiteral("upi"), {"UPI/QR", "assets/svg/upiqr.svg"}},
        {QStringLiteral("card"), {"Card", "assets/svg/cardsvgicon.svg"}},
        {QStringLiteral("bank"), {"Bank", "assets/svg/netBanking.svg"}},
        {QStringLiteral("online"), {"Online", "assets/svg/upiqr.svg"}},
        {QStringLiteral("other"), {"Other", "assets/svg/cashsale.svg"}},
    };
    return kinds;
}

QString payText(const std::optional<QString> &text) {
    return text ? text->trimmed() : QString();
}

}  // namespace

QList<PayGroup> _buildPayGroups(const QList<PaymentModeItem> &rows) {
    QList<PayGroup> groups;
    QHash<QString, qsizetype> byKey;
    for (const PaymentModeItem &row : rows) {
        // A row without a type joins "other". An unlisted type such as "cheque" borrows the label
        // and icon of "other" but keeps its own key, so it forms a separate group.
        const QString key = row.type ? row.type->toLower() : QStringLiteral("other");
        auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            const auto known = knownPayKinds().constFind(key);
            const KnownPayKind kind = known != knownPayKinds().constEnd()
                                          ? *known
                                          : knownPayKinds().value(QStringLiteral("other"));
            PayGroup group;
            group.key = key;
            group.label = QString::fromLatin1(kind.label);
            group.icon = QString::fromLatin1(kind.icon);
            groups.append(std::move(group));
            found = byKey.insert(key, groups.size() - 1);
        }
        // Looked up by position on each row, because appending to the list may move its elements
        // and leave an older reference dangling.
        PayGroup &group = groups[*found];
        const Decimal amount = row.amount.value_or(Decimal());
        group.total += amount;

        const QString mode = payText(row.payment_mode);
        QString label;
        QString detail;
        if (key == QLatin1String("upi")) {
            const QString app = payText(row.app_name);
            label = app.isEmpty() ? payText(row.upi_id) : app;
            // The UPI id becomes the label when no app is named, so it is not repeated as the
            // detail.
            detail = app.isEmpty() ? QString() : payText(row.upi_id);
        } else if (key == QLatin1String("bank")) {
            label = payText(row.bank_name);
            detail = payText(row.account_no_masked);
        } else {
            label = mode;
        }
        // Falls back to the payment mode, then to the group's label, so a sub-line has a name.
        if (label.isEmpty()) {
            label = mode.isEmpty() ? group.label : mode;
        }
        group.subs.append(PaySub{
            label, detail.isEmpty() ? std::nullopt : std::optional<QString>(detail), amount});
    }
    return groups;
}

}  // namespace paygroups

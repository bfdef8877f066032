#pragma once

#include <QWidget>

#include <optional>

#include "models/StockAuditReasonModel.h"
#include "models/StockListModel.h"
#include "models/rules/Decimal.h"

class AddBusinesProvider;
class AllDropdownTrigger;
class FormTextField;
class QLabel;
class QPushButton;
class TextEditingController;

// The settle sheet of the stock audit: a product, the counted quantity, an adjustment
// reason (the first one until the user picks another) and an optional note, sent with
// settleStockAudit. The difference against the portal stock is shown as it is typed.
class SettleSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettleSheet)
public:
    // preselected: the row chosen at the start, or null.
    explicit SettleSheet(const StockRow &preselected, QWidget *parent = nullptr);
    ~SettleSheet() override;

    // The longest leading part of text made of digits, at most one point and at most two
    // decimals: what the actual field keeps of an edit.
    static QString filterActual(const QString &text);
    // The banner's left and right texts for a difference, and its colour.
    struct Banner {
        QString left, right;
        QColor colour;
    };
    static Banner bannerFor(const Decimal &difference);

    const StockRow &chosenProduct() const { return m_chosen; }
    const std::optional<StockAuditReasonDatum> &chosenReason() const { return m_reason; }
    void chooseProduct(const StockRow &row);
    void chooseReason(const StockAuditReasonDatum &reason);
    void _applyDefaultReason();
    void _submit();
    bool submitting() const { return m_submitting; }

    // For tests and pictures.
    TextEditingController *actualController() const { return m_actual; }
    TextEditingController *noteController() const { return m_note; }
    FormTextField *actualField() const { return m_actualField; }
    AllDropdownTrigger *productField() const { return m_productField; }
    AllDropdownTrigger *reasonField() const { return m_reasonField; }
    QString portalText() const;
    // Empty while the banner is hidden.
    QString bannerLeft() const;
    QString bannerRight() const;
    QPushButton *submitButton() const { return m_submitButton; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void rebuildProductField();

    AddBusinesProvider *m_state;
    StockRow m_chosen;
    std::optional<StockAuditReasonDatum> m_reason;
    bool m_submitting = false;
    TextEditingController *m_actual;
    TextEditingController *m_note;

    AllDropdownTrigger *m_productField = nullptr;
    AllDropdownTrigger *m_reasonField = nullptr;
    FormTextField *m_actualField = nullptr;
    QLabel *m_portal = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerLeft = nullptr;
    QLabel *m_bannerRight = nullptr;
    QPushButton *m_submitButton = nullptr;
    // What the product field was last given, so a rebuild of the sheet does not copy the
    // whole stock list into it again.
    struct ProductKey {
        qsizetype rows = -1;
        quint64 seq = 0;
        bool loading = false;
        const StockListDatum *chosen = nullptr;
        bool operator==(const ProductKey &) const = default;
    } m_productKey;
};

#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "invoicesetup/LegalDetailsSheet.h"

class QCheckBox;
class QStackedWidget;
class QVBoxLayout;
class HeadingTextFormField;
class TextEditingController;

// What the business's invoices show: the display switches, legal registrations, terms,
// the bill-number prefixes and the sale counter. Opened on the panel stack as
// "InvoiceSetup"; reads and saves through the business state.
class InvoiceSetup final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceSetup)
public:
    explicit InvoiceSetup(QWidget *parent = nullptr);
    ~InvoiceSetup() override;

    void _loadInvoiceSettings(Completion<bool> done = {});
    QString _licenseName(const QString &label) const;
    void _openLegalDetailsSheet();
    void openTermsSheet();
    void save();

    const QList<QString> &terms() const { return m_terms; }
    const QList<LegalRowMap> &legalRows() const { return m_legalRows; }

private:
    void refresh();
    void rebuildLegal();
    void rebuildTerms();
    nlohmann::ordered_json request() const;

    bool m_showLogo = true;
    bool m_showMobile = true;
    bool m_showDue = true;
    QString m_signLabel;
    TextEditingController *m_saleCounter;
    TextEditingController *m_salePrefix;
    TextEditingController *m_saleReturnPrefix;
    TextEditingController *m_purchasePrefix;
    TextEditingController *m_purchaseReturnPrefix;
    QList<QString> m_terms;
    QList<LegalRowMap> m_legalRows;

    QStackedWidget *m_body = nullptr;
    QCheckBox *m_logoSwitch = nullptr;
    QCheckBox *m_mobileSwitch = nullptr;
    QCheckBox *m_dueSwitch = nullptr;
    QVBoxLayout *m_legalList = nullptr;
    QVBoxLayout *m_termsList = nullptr;
    HeadingTextFormField *m_counterField = nullptr;
};

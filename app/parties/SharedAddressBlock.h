#pragma once

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <optional>

#include "models/StateListModel.h"
#include "storage/LocalDbProvider.h"

class GstAddressBillingSection;
class TextEditingController;

// The party form's GSTIN, address, state, opening balance and credit limit block for a
// sheet outside the form (the walk-in customer's details). Its fields are the shared
// party-form texts: it shows what they hold and writes every edit back, clearing nothing.
// The states come from the sign-in state, loaded once when the list is empty.
class SharedAddressBlock final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SharedAddressBlock)
public:
    explicit SharedAddressBlock(QWidget *parent = nullptr);

    // "openingBalance", "creditLimit", "gst", "address", "pincode", trimmed.
    QVariantMap values() const;
    std::optional<StateListResult> selectedState() const { return m_chosenState; }
    GstAddressBillingSection *section() const { return m_section; }

    // The block made last and still open: the one sheet showing it reads it on Save.
    static SharedAddressBlock *latest();

private:
    TextEditingController *bind(QString PartyFormTexts::*field);
    void refreshStates();

    GstAddressBillingSection *m_section = nullptr;
    std::optional<StateListResult> m_chosenState;
    TextEditingController *m_opening = nullptr;
    TextEditingController *m_credit = nullptr;
    TextEditingController *m_gst = nullptr;
    TextEditingController *m_address = nullptr;
    TextEditingController *m_pincode = nullptr;
};

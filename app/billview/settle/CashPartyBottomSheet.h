#pragma once

#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/PartyListModel.h"
#include "models/StateListModel.h"

class QLabel;
class QLineEdit;
class TextEditingController;
template <class T>
class DropdownTextfield;

// "Customer Details": who the customer of a walk-in bill is. A mobile number that is a
// party's fills in and locks its name and links the party; otherwise a new customer's name
// (and the address block) can be typed. Closes with the result map of texts on "Save",
// with nothing on "Skip".
class CashPartyBottomSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashPartyBottomSheet)
public:
    // The GSTIN, billing address, pincode, state, opening balance and credit limit block
    // belongs to the party form, which brings it with the shared fields it is bound to.
    // Until then the sheet shows no block and returns those keys empty.
    struct AddressBlock {
        std::function<QWidget *(QWidget *parent)> make;
        // "openingBalance", "creditLimit", "gst", "address", "pincode" (trimmed), and
        // the chosen state, read when Save is pressed.
        std::function<QVariantMap()> values;
        std::function<std::optional<StateListResult>()> selectedState;
    };
    static AddressBlock &addressBlock();

    explicit CashPartyBottomSheet(QWidget *parent = nullptr);
    ~CashPartyBottomSheet() override;

    // Opens it in an adaptive sheet; done gets the result map, or nothing.
    static void show(QWidget *context, std::function<void(std::optional<QVariantMap>)> done);

    void _applyMatch(const QString &partyId, const std::optional<QString> &contactNumber,
                     const std::optional<QString> &name);
    void _resetMatch();
    void _onMobileChanged(const QString &text);
    QVariantMap result() const;

    QLineEdit *nameField() const { return m_name; }
    TextEditingController *mobile() const { return m_mobile; }
    bool nameLocked() const { return m_nameLocked; }
    std::optional<QString> matchedPartyId() const { return m_matchedPartyId; }

Q_SIGNALS:
    // "Skip" was pressed: it closes with nothing, as a dismissal does, and a caller that
    // must tell the two apart listens here.
    void skipped();

private:
    void refreshParties();
    void close(const QVariant &value);

    TextEditingController *m_mobile = nullptr;
    DropdownTextfield<PartyListDatum> *m_mobileField = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_loading = nullptr;
    std::optional<QString> m_matchedPartyId;
    bool m_nameLocked = false;
    qsizetype m_partyCount = -1;
};

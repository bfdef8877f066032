#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/StateListModel.h"
#include "parties/PartyRules.h"

class AllDropdownTrigger;
class HeadingTextFormField;
class QVariantAnimation;
class TextEditingController;

// The collapsible block of a party's opening balance, credit limit, GSTIN, billing address,
// state and pincode. The texts live in the caller's controllers and the chosen state with
// the caller, which hears of every new one (picked by hand or taken from the GSTIN) and
// passes it back through setStates.
class GstAddressBillingSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GstAddressBillingSection)
public:
    GstAddressBillingSection(TextEditingController *openingBalanceController,
                             TextEditingController *creditLimitController,
                             TextEditingController *gstController,
                             TextEditingController *billingAddressController,
                             TextEditingController *pincodeController,
                             QList<StateListResult> states,
                             std::optional<StateListResult> selectedState, bool isStatesLoading,
                             std::function<void(const StateListResult &)> onStateChanged,
                             bool ignored = false, QWidget *parent = nullptr);

    // The caller's rebuild: the list, its loading flag and the chosen state.
    void setStates(QList<StateListResult> states, std::optional<StateListResult> selectedState,
                   bool isStatesLoading);
    // The GSTIN check, shown under the field, whether the block is open or closed.
    bool validate();
    std::optional<QString> _validateGst(const QString &text) const;
    std::optional<StateListResult> _findStateByCode(const QString &code) const;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }
    AllDropdownTrigger *stateField() const { return m_stateField; }
    QWidget *stateSpinner() const { return m_stateSpinner; }
    HeadingTextFormField *gstField() const { return m_gst; }
    QWidget *body() const { return m_body; }

private:
    void _onGstChanged();
    void rebuildStateField();

    QPointer<TextEditingController> m_gstController;
    QList<StateListResult> m_states;
    std::optional<StateListResult> m_selected;
    bool m_loading = false;
    std::function<void(const StateListResult &)> m_onStateChanged;
    parties::GstStateChooser m_chooser;
    bool m_expanded = false;
    QWidget *m_body = nullptr;
    QWidget *m_chevron = nullptr;
    QVariantAnimation *m_turn = nullptr;
    HeadingTextFormField *m_gst = nullptr;
    AllDropdownTrigger *m_stateField = nullptr;
    QWidget *m_stateSpinner = nullptr;
};

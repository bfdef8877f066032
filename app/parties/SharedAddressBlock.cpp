/*
 * Puts the address section on top of text controllers that mirror the shared party-form texts, so
 * an edit made here is written to the store as it happens. The chosen state is the exception: it
 * lives only in this block. Both a new choice and the arrival of the state list end in
 * refreshStates, which hands the section the list, the choice and the loading flag together.
 */
#include "parties/SharedAddressBlock.h"

#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "components/TextEditingController.h"
#include "core/container/ProviderContainer.h"
#include "parties/GstAddressBillingSection.h"

namespace {

// Holds a guarded pointer, so it turns null once that block is destroyed; it does not fall back to
// an older block that is still open.
QPointer<SharedAddressBlock> &latestSharedAddressBlock() {
    static QPointer<SharedAddressBlock> block;
    return block;
}

}  // namespace

SharedAddressBlock::SharedAddressBlock(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sharedAddressBlock"));
    // The controllers must exist before the section below, which takes them in its constructor.
    m_opening = bind(&PartyFormTexts::openingBalance);
    m_credit = bind(&PartyFormTexts::creditLimit);
    m_gst = bind(&PartyFormTexts::gstNumber);
    m_address = bind(&PartyFormTexts::billingAddress);
    m_pincode = bind(&PartyFormTexts::pincode);

    AuthProvider *auth = appContainer().read(authProvider);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_section = new GstAddressBillingSection(
        m_opening, m_credit, m_gst, m_address, m_pincode, auth->states(), m_chosenState,
        auth->isStatesLoading(),
        [this](const StateListResult &state) {
            m_chosenState = state;
            refreshStates();
        },
        false, this);
    column->addWidget(m_section);

    // Loads only when the list is empty and no load is running. The refresh after the call shows
    // the loading flag as it then stands, and the callback refreshes again with the outcome.
    if (auth->states().isEmpty() && !auth->isStatesLoading()) {
        auth->Statelistlist(this, [this](bool) { refreshStates(); });
        refreshStates();
    }
    latestSharedAddressBlock() = this;
}

SharedAddressBlock *SharedAddressBlock::latest() {
    return latestSharedAddressBlock().data();
}

QVariantMap SharedAddressBlock::values() const {
    return {{QStringLiteral("openingBalance"), m_opening->text().trimmed()},
            {QStringLiteral("creditLimit"), m_credit->text().trimmed()},
            {QStringLiteral("gst"), m_gst->text().trimmed()},
            {QStringLiteral("address"), m_address->text().trimmed()},
            {QStringLiteral("pincode"), m_pincode->text().trimmed()}};
}

TextEditingController *SharedAddressBlock::bind(QString PartyFormTexts::*field) {
    LocalDbProvider *texts = appContainer().read(localDbProvider);
    // The stored text goes in before the signal is connected, so filling the field does not write
    // back to the store.
    auto *controller = new TextEditingController(texts->partyForm().*field, this);
    connect(controller, &TextEditingController::changed, this, [controller, field] {
        appContainer().read(localDbProvider)->setPartyFormText(field, controller->text());
    });
    return controller;
}

void SharedAddressBlock::refreshStates() {
    const AuthProvider *auth = appContainer().read(authProvider);
    m_section->setStates(auth->states(), m_chosenState, auth->isStatesLoading());
}

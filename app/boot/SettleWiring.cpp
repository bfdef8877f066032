/*
 * Connects the sale save to the customer sheet, and that sheet to the address block of the party
 * module.
 */
#include "boot/SettleWiring.h"

#include "billing/SaleBillSave.h"
#include "billview/settle/CashPartyBottomSheet.h"
#include "parties/SharedAddressBlock.h"

void installSettleWiring() {
    // A walk-in sale asks who the customer is on the same sheet.
    saleSaveSeams().customerDetails = CashPartyBottomSheet::show;
    installCustomerAddressBlock();
}

void installCustomerAddressBlock() {
    CashPartyBottomSheet::addressBlock() = {
        .make = [](QWidget *parent) -> QWidget * { return new SharedAddressBlock(parent); },
        .values =
            [] {
                // Looks up the latest block at the moment of asking. With none, the sheet gets an
                // empty map, and likewise no state from selectedState below.
                const SharedAddressBlock *block = SharedAddressBlock::latest();
                return block ? block->values() : QVariantMap();
            },
        .selectedState = []() -> std::optional<StateListResult> {
            const SharedAddressBlock *block = SharedAddressBlock::latest();
            return block ? block->selectedState() : std::nullopt;
        },
    };
}

#pragma once

#include <QString>

#include <optional>

#include "models/rules/Decimal.h"

// One additional charge of the bill being entered (packing, delivery): what the bill
// editors type and choose, kept in the business state so the save sends it. A charge is
// tax-exclusive: its GST and cess come on top of the amount.
struct AdditionalChargeItem {
    QString name{};                        // as typed
    QString amountText{};                  // as typed
    std::optional<Decimal> slabPercent{};  // GST rate of the chosen slab; none until chosen
    std::optional<Decimal> savedGstPct{};  // from a bill loaded for edit, for the editors to match
    std::optional<Decimal> slabCessPercent{};  // cess rate of the chosen slab
    std::optional<QString> slabLabel{};        // the chosen slab's label; none is "None (0%)"

    // The typed amount, trimmed and read; 0 when empty or not a number.
    Decimal amount() const {
        return Decimal::parse(QStringView(amountText).trimmed()).value_or(Decimal());
    }
    Decimal gstPercent() const { return slabPercent.value_or(Decimal()); }
    Decimal cessPercent() const { return slabCessPercent.value_or(Decimal()); }
    // At paise, as the bill's outputs print a charge's tax, so the rows add up.
    Decimal gstAmount() const {
        return (amount() * gstPercent() * Decimal::fromUnits(1, 2)).rounded(2);
    }
    Decimal cessAmount() const {
        return (amount() * cessPercent() * Decimal::fromUnits(1, 2)).rounded(2);
    }
    Decimal total() const { return amount() + gstAmount() + cessAmount(); }

    void clearSlab() {
        slabPercent.reset();
        slabCessPercent.reset();
        slabLabel.reset();
    }
};

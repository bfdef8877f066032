#pragma once

#include <QString>

#include <optional>

#include "models/rules/Decimal.h"

// One additional charge of the bill being entered (packing, delivery): what the bill
// editors type and choose, kept in the business state so the save sends it.
struct AdditionalChargeItem {
    QString name{};                        // as typed
    QString amountText{};                  // as typed
    std::optional<Decimal> slabPercent{};  // rate of the chosen GST slab; none until chosen
    std::optional<Decimal> savedGstPct{};  // from a bill loaded for edit, for the editors to match

    // The typed amount, trimmed and read; 0 when empty or not a number.
    Decimal amount() const {
        return Decimal::parse(QStringView(amountText).trimmed()).value_or(Decimal());
    }
    Decimal gstPercent() const { return slabPercent.value_or(Decimal()); }
};

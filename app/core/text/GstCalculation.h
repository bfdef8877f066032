#pragma once

#include <QString>

#include <concepts>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>

// A rate, amount or price of any kind (number, text, JSON value or nothing), read
// through its text form. Whatever does not read as a finite number counts as 0.
class LooseNumber {
public:
    LooseNumber() = default;
    LooseNumber(std::nullptr_t) {}
    LooseNumber(double value);
    template <std::integral I>
    requires(!std::same_as<I, bool>) LooseNumber(I value) : LooseNumber(double(value)) {}
    LooseNumber(bool) {}
    LooseNumber(const QString &text);
    LooseNumber(const char *text) : LooseNumber(QString::fromUtf8(text)) {}
    LooseNumber(const nlohmann::ordered_json &value);

    double value() const { return m_value; }

private:
    double m_value = 0;
};

// GST on a tax-exclusive amount: the whole tax (IGST) when full, else one of the
// two equal halves (CGST or SGST). The rate is a percentage. Nothing is rounded.
double gstcalculation(LooseNumber rate, LooseNumber amount, bool full);
// The tax contained in a tax-inclusive amount, whole or half as above.
double gstcalculation_inbuild(LooseNumber rate, LooseNumber amount, bool full);
// The price before tax of a tax-inclusive price.
double gstcalculationprice(const QString &rate, const QString &price);

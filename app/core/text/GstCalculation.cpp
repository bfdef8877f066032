/*
 * Works out GST in plain doubles after LooseNumber has turned each input into a finite number, so
 * unreadable input acts as 0 instead of failing.
 */
#include "core/text/GstCalculation.h"

#include <cmath>

#include "models/rules/JsonInstances.h"

namespace {

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

}  // namespace

LooseNumber::LooseNumber(double value) : m_value(finiteOrZero(value)) {}

LooseNumber::LooseNumber(const QString &text) {
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    m_value = ok ? finiteOrZero(parsed) : 0;
}

LooseNumber::LooseNumber(const nlohmann::ordered_json &value) {
    // Null, booleans, arrays and objects match neither branch and keep the member's initial 0.
    if (value.is_number()) {
        m_value = finiteOrZero(value.get<double>());
    } else if (value.is_string()) {
        m_value = LooseNumber(QString::fromStdString(value.get<std::string>())).value();
    }
}

double gstcalculation(LooseNumber rate, LooseNumber amount, bool full) {
    const double tax = amount.value() * rate.value() / 100;
    return full ? tax : tax / 2;
}

double gstcalculation_inbuild(LooseNumber rate, LooseNumber amount, bool full) {
    // At 18 %, 118 with tax included contains 118 * 18 / 118 = 18.
    const double tax = amount.value() * rate.value() / (rate.value() + 100);
    return full ? tax : tax / 2;
}

double gstcalculationprice(const QString &rate, const QString &price) {
    return LooseNumber(price).value() / (LooseNumber(rate).value() / 100 + 1);
}

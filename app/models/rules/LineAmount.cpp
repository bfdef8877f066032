/*
 * Multiplies at full scale and rounds the product once, to two places.
 */
#include "models/rules/LineAmount.h"

namespace rules {

Decimal lineAmount(const Decimal &price, const Decimal &quantity) {
    return (price * quantity).rounded(2);
}

}  // namespace rules

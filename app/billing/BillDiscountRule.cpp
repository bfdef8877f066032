/*
 * Derives a discount amount from a percentage or the reverse, and keeps an editor's two fields in
 * step. The free functions hold the arithmetic; DiscountAfterTaxFields remembers in m_form which
 * side was typed and writes the other. Typing reaches it through the controllers' signals, while a
 * changed base has to be announced by calling resync(). The applied discount is worked out from
 * the texts and the current base on each request, not stored.
 */
#include "billing/BillDiscountRule.h"

#include "billing/SaleTotals.h"
#include "billview/figures/BillFigures.h"
#include "components/TextEditingController.h"

namespace billdiscount {

QString amountForPercent(const Decimal &base, const QString &percentText, bool percentBounded) {
    if (!percentBounded) {
        return saletotals::discountAmountForPercent(base, percentText);
    }
    const Decimal typed = BillFigures::readNumber(percentText.trimmed());
    // Zero leaves the amount field empty, whereas a negative percentage goes on to be held at 0
    // and written out as an amount.
    if (typed.isZero()) {
        return QString();
    }
    const Decimal hundred = Decimal::fromWhole(100);
    // With a base of 300, a typed 150 becomes 100 and gives 300 * 100 * 0.01 = 300.
    const Decimal p = typed.isNegative() ? Decimal() : typed > hundred ? hundred : typed;
    return saletotals::_fmt(base * p * Decimal::fromUnits(1, 2));
}

Decimal cappedDiscount(const Decimal &discount, const Decimal &base) {
    if (discount.isNegative() || base.isNegative()) {
        return Decimal();
    }
    return discount > base ? base : discount;
}

Decimal appliedDiscount(DiscountForm form, const QString &percentText, const QString &amountText,
                        const Decimal &base, bool percentBounded) {
    switch (form) {
        case DiscountForm::Percent:
            // The percentage is turned into the displayed amount text and read back, so the
            // applied value equals what the amount field shows, rounding included.
            return BillFigures::readNumber(
                amountForPercent(base, percentText, percentBounded).trimmed());
        case DiscountForm::Amount:
        case DiscountForm::None:
            // An amount shown without any typing (a stored bill's) counts as typed.
            return BillFigures::readNumber(amountText.trimmed()).rounded(2);
    }
    return Decimal();
}

}  // namespace billdiscount

using billdiscount::DiscountForm;

DiscountAfterTaxFields::DiscountAfterTaxFields(TextEditingController *percent,
                                               TextEditingController *amount,
                                               std::function<Decimal()> base, QObject *parent)
    : QObject(parent), m_percent(percent), m_amount(amount), m_base(std::move(base)) {
    // Only changes from outside write() count as typing; m_writing is true while this class sets a
    // text itself.
    connect(m_percent, &TextEditingController::changed, this, [this] {
        if (!m_writing) {
            onPercentTyped();
        }
    });
    connect(m_amount, &TextEditingController::changed, this, [this] {
        if (!m_writing) {
            onAmountTyped();
        }
    });
}

Decimal DiscountAfterTaxFields::applied() const {
    return billdiscount::appliedDiscount(m_form, m_percent->text(), m_amount->text(), m_base(),
                                         m_percentBounded);
}

QString DiscountAfterTaxFields::appliedText() const {
    return saletotals::_fmt(applied());
}

void DiscountAfterTaxFields::write(TextEditingController *target, const QString &text) {
    // Setting an equal text is skipped, which leaves the field undisturbed.
    if (target->text() == text) {
        return;
    }
    // The controller reports changed while its text is being set. Without the flag the derived
    // text would be taken as typed, m_form would flip to the wrong side, and the two fields would
    // keep answering each other.
    m_writing = true;
    target->setText(text);
    m_writing = false;
}

// Blank text resets the form to None, so spaces alone do not count as a typed percentage.
void DiscountAfterTaxFields::onPercentTyped() {
    m_form = m_percent->text().trimmed().isEmpty() ? DiscountForm::None : DiscountForm::Percent;
    write(m_amount, billdiscount::amountForPercent(m_base(), m_percent->text(), m_percentBounded));
    Q_EMIT changed();
}

void DiscountAfterTaxFields::onAmountTyped() {
    m_form = m_amount->text().trimmed().isEmpty() ? DiscountForm::None : DiscountForm::Amount;
    write(m_percent, saletotals::discountPercentForAmount(m_base(), m_amount->text()));
    Q_EMIT changed();
}

// Called after the base changed. A typed 10 percent moves the amount from 20 to 30 when the base
// goes from 200 to 300; a typed amount stays and only its percentage is derived again.
void DiscountAfterTaxFields::resync() {
    const QString percentBefore = m_percent->text();
    const QString amountBefore = m_amount->text();
    // None with a filled amount field means an amount that was put there without typing; it is
    // treated like a typed one.
    if (m_form == DiscountForm::Percent) {
        write(m_amount,
              billdiscount::amountForPercent(m_base(), m_percent->text(), m_percentBounded));
    } else if (m_form == DiscountForm::Amount ||
               (m_form == DiscountForm::None && !m_amount->text().isEmpty())) {
        write(m_percent, saletotals::discountPercentForAmount(m_base(), m_amount->text()));
    }
    // Listeners hear of it only if a text really changed, so a resync without effect stays silent.
    if (percentBefore != m_percent->text() || amountBefore != m_amount->text()) {
        Q_EMIT changed();
    }
}

// The writes are silent, so listeners get a single signal after both fields are empty, even if
// they were empty before.
void DiscountAfterTaxFields::clear() {
    m_form = DiscountForm::None;
    write(m_percent, QString());
    write(m_amount, QString());
    Q_EMIT changed();
}

// The old percentage is dropped first and resync() derives the new one from the amount. A blank
// text ends with form None. The last signal goes out even when resync() found nothing to change.
void DiscountAfterTaxFields::setAmount(const QString &text) {
    m_form = text.trimmed().isEmpty() ? DiscountForm::None : DiscountForm::Amount;
    write(m_percent, QString());
    write(m_amount, text);
    resync();
    Q_EMIT changed();
}

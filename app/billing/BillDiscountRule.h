#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "models/rules/Decimal.h"

class TextEditingController;

// The discount after tax of any bill editor: the user types a percentage or an amount and
// the other side is derived for display. The side typed decides: a typed amount is applied
// and sent exactly as typed (10 on 333 stays 10.00, never 9.99 through a rounded
// percentage), a typed percentage is applied to the current base.
namespace billdiscount {

enum class DiscountForm { None, Percent, Amount };

// The discount taken off the base, rounded to paise; 0 for nothing typed. With the
// percentage bounded (the purchase editor), a typed percentage counts within 0 and 100.
Decimal appliedDiscount(DiscountForm form, const QString &percentText, const QString &amountText,
                        const Decimal &base, bool percentBounded = false);
// A discount held within 0 and the base it is taken off (nothing off a base below 0), so
// that the base less the discount never leaves 0 to base: 450 off 300 is 300.
Decimal cappedDiscount(const Decimal &discount, const Decimal &base);
// The amount side of a typed percentage: empty for 0; bounded, 150 gives the base and -5
// gives 0.00.
QString amountForPercent(const Decimal &base, const QString &percentText, bool percentBounded);

}  // namespace billdiscount

// Keeps the two discount fields of an editor in step: typing in one writes the derived text
// into the other (empty when the typed side is 0), without the write counting as typing.
// resync() derives the other side again from the typed one, after the base changed.
class DiscountAfterTaxFields final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountAfterTaxFields)

public:
    // The controllers stay the caller's; base is the grand total before this discount.
    DiscountAfterTaxFields(TextEditingController *percent, TextEditingController *amount,
                           std::function<Decimal()> base, QObject *parent = nullptr);

    billdiscount::DiscountForm form() const { return m_form; }
    Decimal applied() const;
    // The text the net total and the save read: the applied discount in money form.
    QString appliedText() const;

    // A typed percentage counts within 0 and 100 (the field keeps what was typed).
    void setPercentBounded(bool bounded) { m_percentBounded = bounded; }

    void resync();
    void clear();
    // A stored discount (an edited bill): an amount, as if typed.
    void setAmount(const QString &text);

Q_SIGNALS:
    // Either text changed by typing or by a derivation.
    void changed();

private:
    void onPercentTyped();
    void onAmountTyped();
    void write(TextEditingController *target, const QString &text);

    TextEditingController *m_percent;
    TextEditingController *m_amount;
    std::function<Decimal()> m_base;
    billdiscount::DiscountForm m_form = billdiscount::DiscountForm::None;
    bool m_writing = false;
    bool m_percentBounded = false;
};

/*
 * Supplies the labels, buttons, field looks and input rules that the footer sections are put
 * together from. The widget helpers return a new widget owned by the parent given; with a null
 * parent it has no owner until it is placed somewhere. The formatters answer an edit with the
 * value to keep: the new one accepts it, the old one refuses it.
 */
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "components/DecimalInputFormatter.h"
#include "components/FormTextField.h"
#include "core/container/AppGlobals.h"
#include "models/rules/Decimal.h"

// The small parts the footer sections share.
namespace billfooter {

inline QLabel *text(const QString &value, int pixelSize, int weight, QWidget *parent,
                    const QString &name = {}) {
    auto *label = new QLabel(value, parent);
    // Plain text, so a caption holding "<" is shown as written and not read as markup.
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty()) {
        label->setObjectName(name);
    }
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    return label;
}

inline QWidget *divider(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:rgba(133,133,151,0.2)"));
    return line;
}

// The red bin in a grey circle, 26 across.
inline QPushButton *deleteButton(const QString &name, QWidget *parent) {
    auto *button = new QPushButton(QStringLiteral("\U0001F5D1"), parent);
    button->setObjectName(name);
    button->setFixedSize(26, 26);
    button->setCursor(Qt::PointingHandCursor);
    // The radius of 13 is half the fixed size of 26, which makes the circle.
    button->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;border-radius:13px;background:#EEEEF2;color:#E53935;"
        "font-size:13px}"));
    return button;
}

// Digits with at most one point and two decimals, as every amount of the footer.
inline std::shared_ptr<const TextInputFormatter> amountRule() {
    return std::make_shared<DecimalInputFormatter>();
}

// Only digits and points can be typed.
class DigitsAndPointsFormatter final : public TextInputFormatter {
public:
    // One other character refuses the whole edit, so pasting "12a" leaves the field as it was.
    // Empty text passes, which lets the field be cleared.
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override {
        for (const QChar c : newValue.text) {
            if (!c.isDigit() && c != QLatin1Char('.')) {
                return oldValue;
            }
        }
        return newValue;
    }
};

// The amount rule, and a value above the limit is refused (refused() says so).
class CappedAmountFormatter final : public TextInputFormatter {
public:
    // Both callbacks must be set, as calling an empty std::function throws. The limit is a
    // function so that it is asked anew when an edit is checked.
    CappedAmountFormatter(std::function<Decimal()> limit, std::function<void()> refused)
        : m_limit(std::move(limit)), m_refused(std::move(refused)) {}
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override {
        // An edit the amount rule would alter is refused without calling refused(), which is kept
        // for the limit.
        const TextEditingValue amount = m_amount.formatEditUpdate(oldValue, newValue);
        if (!(amount == newValue)) {
            return oldValue;
        }
        // Text that doesn't parse as a number passes this check. With a limit of 500, typing 500
        // passes, since the difference of 0 is not above the margin.
        const std::optional<Decimal> value = Decimal::parse(QStringView(newValue.text).trimmed());
        if (value && *value - m_limit() > Decimal::fromUnits(1, 3)) {
            m_refused();
            return oldValue;
        }
        return newValue;
    }

private:
    DecimalInputFormatter m_amount;
    std::function<Decimal()> m_limit;
    std::function<void()> m_refused;
};

// The dense look of the section fields: no border lines, the hint in grey.
inline FieldLook fieldLook(const QString &hint, int pixelSize = 13) {
    FieldLook look;
    // The other states copy this one, so none of them draws a border; a caller may still override
    // single states, as the notes field does.
    look.enabled = FieldBorderStyle{FieldBorderStyle::Kind::Underline, Qt::transparent, 0, 0};
    look.focused = look.enabled;
    look.error = look.enabled;
    look.focusedError = look.enabled;
    look.disabled = look.enabled;
    look.fill = Qt::transparent;
    look.textFont.setPixelSize(pixelSize);
    // Read when the look is made, so a later theme change doesn't reach a look already built.
    look.textColor = appIsDark ? QColor(Qt::white) : QColor(Qt::black);
    look.hint = hint;
    look.hintFont.setPixelSize(13);
    look.hintColor = QColor(0x9E, 0x9E, 0x9E);
    look.padding = QMargins(2, 2, 2, 4);
    return look;
}

inline QLabel *prefixLabel(const QString &value, QWidget *parent = nullptr) {
    return text(value, 13, QFont::Normal, parent);
}

}  // namespace billfooter

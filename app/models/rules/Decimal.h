#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>
#include <string_view>

// An exact decimal number: a 64-bit count of units and the number of digits after the
// point (0 to 18). Money and quantities are held this way so that sums, the screen and a
// save request agree to the paisa and no binary-fraction noise can creep in.
//
// The scale is kept as received: "149.90" is 14990 units at scale 2 and prints as 149.90;
// 18.0 from JSON is 18 at scale 0 with the form Fraction. The form records the JSON kind the
// value arrived in and decides how it is written back (see toJson in rules/Rules.h):
// a WholeNumber stays a JSON whole number, everything else becomes a JSON number with a
// fraction.
class Decimal {
public:
    enum class Form : quint8 { WholeNumber, Fraction, Text };
    static constexpr int kMaxScale = 18;

    constexpr Decimal() = default;

    // Whole number: a JSON whole number keeps its kind when written.
    static Decimal fromWhole(qint64 value);
    // units / 10^scale; scale is clamped to 0..kMaxScale (rounding away extra digits).
    static Decimal fromUnits(qint64 units, int scale, Form form = Form::Fraction);
    // A decimal text: optional white space, an optional sign, digits with an optional point
    // and fraction, an optional exponent. No number (letters, an empty text, NaN, infinity,
    // an integer part too large to hold) gives none. Fraction digits beyond kMaxScale are
    // rounded away.
    static std::optional<Decimal> parse(QStringView text);
    static std::optional<Decimal> parse(std::string_view text);
    // The shortest decimal text that reads back as the same double; none for NaN, infinity
    // and values too large to hold.
    static std::optional<Decimal> fromDouble(double value);

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }
    Form form() const { return m_form; }
    Decimal withForm(Form form) const;

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // The exact text at the held scale: "149.90", "-0.05", "18".
    QString toString() const;
    double toDouble() const;
    // The whole part, cut toward zero.
    qint64 truncated() const;
    // Rounded half away from zero to exactly `scale` fraction digits (2 for rupees and paise).
    Decimal rounded(int scale) const;

    // Arithmetic is exact; a result that would not fit in 64-bit units loses its last fraction
    // digits first (rounded), and saturates only when even its whole part does not fit.
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    Decimal operator-() const;
    Decimal &operator+=(const Decimal &other) { return *this = *this + other; }
    Decimal &operator-=(const Decimal &other) { return *this = *this - other; }

    // Compared by value: 18, 18.0 and "18.00" are equal whatever their form and scale.
    friend bool operator==(const Decimal &a, const Decimal &b);
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);

private:
    qint64 m_units = 0;
    qint8 m_scale = 0;
    Form m_form = Form::Fraction;
};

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
//
// Beyond the exact range. A number whose whole part does not fit in 64-bit units (1e19,
// 1e308) is held as the double it stands for and marked approximate, rather than saturated:
// replies accept any JSON number in a decimal field, and a saturated value would be written
// back as a different number (9223372036854775807 for 1e19). An approximate value prints as
// its shortest double text, is written back as the same JSON number and takes part in
// arithmetic and comparison through doubles; a result that fits again is exact. No amount a
// shop handles comes near this range, so exact money is untouched.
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
    // and fraction, an optional exponent. No number (letters, an empty text, NaN, infinity)
    // gives none, and so does a number beyond even a double (1e400); one beyond the exact
    // range is approximate. Fraction digits beyond kMaxScale are rounded away.
    static std::optional<Decimal> parse(QStringView text);
    static std::optional<Decimal> parse(std::string_view text);
    // True for a text that parse() refuses only for its size: a number beyond a double.
    static bool isTooLargeText(std::string_view text);
    // The shortest decimal text that reads back as the same double, or the double itself
    // (approximate) beyond the exact range; none for NaN and infinity.
    static std::optional<Decimal> fromDouble(double value);

    // An approximate value has the nearest 64-bit bound as its units and the scale 0.
    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }
    Form form() const { return m_form; }
    Decimal withForm(Form form) const;
    bool isApproximate() const { return m_approximate; }

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // The exact text at the held scale: "149.90", "-0.05", "18"; for an approximate value
    // the shortest text of its double ("1e+19").
    QString toString() const;
    double toDouble() const;
    // The whole part, cut toward zero; an approximate value gives the nearest 64-bit bound.
    qint64 truncated() const;
    // Rounded half away from zero to exactly `scale` fraction digits (2 for rupees and paise).
    Decimal rounded(int scale) const;

    // Arithmetic is exact; a result that would not fit in 64-bit units loses its last fraction
    // digits first (rounded), and becomes approximate only when even its whole part does not
    // fit. Approximate operands are added and multiplied as doubles.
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
    double m_double = 0;  // the value, when approximate
    qint8 m_scale = 0;
    Form m_form = Form::Fraction;
    bool m_approximate = false;
};

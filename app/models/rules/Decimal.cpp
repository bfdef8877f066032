#include "Decimal.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The compiler's 128-bit integer, named with __extension__ so -pedantic accepts it.
__extension__ using Wide = __int128;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

Wide pow10(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

bool fits(Wide v) {
    return v <= Wide(kMax) && v >= Wide(kMin);
}

// Divides by 10^n, rounding half away from zero.
Wide shiftDown(Wide v, int n) {
    if (n <= 0) {
        return v;
    }
    const Wide p = pow10(n);
    Wide q = v / p;
    const Wide r = v % p;
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice >= p) {
        q += v < 0 ? -1 : 1;
    }
    return q;
}

// How many fraction digits must go so that `units` at `scale` fits in 64 bits with at most
// kMaxScale digits; dropped in one step so that rounding happens once.
int digitsToDrop(Wide units, int scale) {
    int drop = std::max(scale - Decimal::kMaxScale, 0);
    while (drop < scale && !fits(shiftDown(units, drop))) {
        ++drop;
    }
    return drop;
}

// Brings a wide result back into 64-bit units, giving up fraction digits before anything
// else; only a whole part beyond 64 bits makes it approximate.
Decimal narrow(Wide units, int scale, Decimal::Form form) {
    const int drop = digitsToDrop(units, scale);
    units = shiftDown(units, drop);
    scale -= drop;
    if (!fits(units)) {
        return Decimal::fromDouble(double(units) / std::pow(10.0, scale))->withForm(form);
    }
    return Decimal::fromUnits(qint64(units), scale, form);
}

// A double result of arithmetic on approximate values; an overflow stops at the largest
// finite double instead of becoming infinite.
Decimal ofResult(double value, Decimal::Form form) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    return Decimal::fromDouble(std::clamp(value, -kLargest, kLargest))->withForm(form);
}

// A valid number text beyond the exact range, read as a double. A value beyond a double
// gives infinity, one below its smallest step zero.
double doubleOfText(const std::string &text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        const auto e = text.find_first_of("eE");
        if (e != std::string::npos && text.find('-', e) != std::string::npos) {
            return 0;
        }
        return text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

Decimal::Form combined(const Decimal &a, const Decimal &b, int scale) {
    const bool whole = a.form() == Decimal::Form::WholeNumber &&
                       b.form() == Decimal::Form::WholeNumber && scale == 0;
    return whole ? Decimal::Form::WholeNumber : Decimal::Form::Fraction;
}

// Both values at one scale, as wide integers.
void align(const Decimal &a, const Decimal &b, Wide &ua, Wide &ub, int &scale) {
    scale = std::max(a.scale(), b.scale());
    ua = Wide(a.units()) * pow10(scale - a.scale());
    ub = Wide(b.units()) * pow10(scale - b.scale());
}

// The exact decimal of a text. A valid number text that does not fit in 64-bit units gives
// none and is copied to `beyond` (without a leading plus) to be read as a double.
template <class Char>
std::optional<Decimal> parseChars(const Char *p, const Char *end, std::string &beyond) {
    auto isSpace = [](Char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' ||
               (sizeof(Char) > 1 && QChar(char16_t(c)).isSpace());
    };
    while (p < end && isSpace(*p)) {
        ++p;
    }
    while (end > p && isSpace(end[-1])) {
        --end;
    }
    const Char *const number = p < end && *p == '+' ? p + 1 : p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    bool tooLarge = false;  // the whole part is far beyond 64 bits; the text is still checked
    Wide units = 0;
    int scale = 0;
    int digits = 0;
    bool dropped = false;  // fraction digits beyond what fits were rounded into `units`
    bool pastPoint = false;
    constexpr Wide kLimit = Wide(1) << 100;
    for (; p < end; ++p) {
        const Char c = *p;
        if (c == '.' && !pastPoint) {
            pastPoint = true;
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        ++digits;
        const int d = int(c - '0');
        if (tooLarge) {
            continue;
        }
        if (pastPoint) {
            if (dropped || scale >= 36 || units > kLimit) {
                if (!dropped) {
                    dropped = true;
                    if (d >= 5) {
                        units += 1;
                    }
                }
                continue;
            }
            units = units * 10 + d;
            ++scale;
        } else {
            units = units * 10 + d;
            tooLarge = units > kLimit;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool expNegative = false;
        if (p < end && (*p == '+' || *p == '-')) {
            expNegative = *p == '-';
            ++p;
        }
        if (p == end) {
            return std::nullopt;
        }
        int exponent = 0;
        for (; p < end; ++p) {
            if (*p < '0' || *p > '9') {
                return std::nullopt;
            }
            exponent = std::min(exponent * 10 + int(*p - '0'), 10000);
        }
        scale += expNegative ? exponent : -exponent;
    }
    if (p != end) {
        return std::nullopt;
    }
    const auto outOfRange = [&] {
        beyond.clear();
        for (const Char *c = number; c < end; ++c) {
            beyond.push_back(char(*c));
        }
        return std::nullopt;
    };
    if (tooLarge) {
        return outOfRange();
    }
    if (scale < 0) {
        for (; scale < 0 && units != 0; ++scale) {
            units *= 10;
            if (units > Wide(kMax) + 1) {
                return outOfRange();
            }
        }
        scale = 0;
    }
    if (scale > 36) {
        units = 0;  // far below the smallest unit we keep
        scale = Decimal::kMaxScale;
    }
    if (negative) {
        units = -units;
    }
    const int drop = digitsToDrop(units, scale);
    units = shiftDown(units, drop);
    scale -= drop;
    if (!fits(units)) {
        return outOfRange();
    }
    return Decimal::fromUnits(qint64(units), scale, Decimal::Form::Text);
}

// parseChars, with a number beyond the exact range read as a double; `tooLarge` tells a
// number beyond a double from a text that is no number.
template <class Char>
std::optional<Decimal> parseText(const Char *p, const Char *end, bool &tooLarge) {
    std::string beyond;
    auto exact = parseChars(p, end, beyond);
    tooLarge = false;
    if (exact || beyond.empty()) {
        return exact;
    }
    const double value = doubleOfText(beyond);
    if (!std::isfinite(value)) {
        tooLarge = true;
        return std::nullopt;
    }
    return Decimal::fromDouble(value)->withForm(Decimal::Form::Text);
}

bool hasNonAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

}  // namespace

Decimal Decimal::fromWhole(qint64 value) {
    return fromUnits(value, 0, Form::WholeNumber);
}

Decimal Decimal::fromUnits(qint64 units, int scale, Form form) {
    Decimal d;
    if (scale < 0) {
        const Wide wide = Wide(units) * pow10(-scale);
        d.m_units = fits(wide) ? qint64(wide) : (wide > 0 ? kMax : kMin);
        scale = 0;
    } else if (scale > kMaxScale) {
        d.m_units = qint64(shiftDown(units, scale - kMaxScale));
        scale = kMaxScale;
    } else {
        d.m_units = units;
    }
    d.m_scale = qint8(scale);
    d.m_form = form;
    return d;
}

std::optional<Decimal> Decimal::parse(QStringView text) {
    bool tooLarge;
    return parseText(text.utf16(), text.utf16() + text.size(), tooLarge);
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    // Non-ASCII text may carry Unicode white space; read it as UTF-16 so both forms agree.
    if (hasNonAscii(text)) {
        return parse(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    bool tooLarge;
    return parseText(text.data(), text.data() + text.size(), tooLarge);
}

bool Decimal::isTooLargeText(std::string_view text) {
    bool tooLarge = false;
    if (hasNonAscii(text)) {
        const QString wide = QString::fromUtf8(text.data(), qsizetype(text.size()));
        parseText(wide.utf16(), wide.utf16() + wide.size(), tooLarge);
    } else {
        parseText(text.data(), text.data() + text.size(), tooLarge);
    }
    return tooLarge;
}

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string beyond;
    const auto parsed = parseChars(buffer, result.ptr, beyond);
    if (parsed) {
        return parsed->withForm(Form::Fraction);
    }
    Decimal d;
    d.m_units = value > 0 ? kMax : kMin;
    d.m_double = value;
    d.m_approximate = true;
    return d;
}

Decimal Decimal::withForm(Form form) const {
    Decimal d = *this;
    d.m_form = form;
    return d;
}

QString Decimal::toString() const {
    if (m_approximate) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, m_double);
        return QString::fromLatin1(buffer, qsizetype(result.ptr - buffer));
    }
    const bool negative = m_units < 0;
    // Unsigned magnitude so that the smallest 64-bit value prints too.
    const quint64 magnitude = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    QString digits = QString::number(magnitude);
    if (m_scale > 0) {
        if (digits.size() <= m_scale) {
            digits.prepend(QString(m_scale - digits.size() + 1, QLatin1Char('0')));
        }
        digits.insert(digits.size() - m_scale, QLatin1Char('.'));
    }
    if (negative) {
        digits.prepend(QLatin1Char('-'));
    }
    return digits;
}

double Decimal::toDouble() const {
    if (m_approximate) {
        return m_double;
    }
    // Both operands are exact doubles below 2^53, so the quotient is correctly rounded.
    constexpr qint64 kExact = qint64(1) << 53;
    if (m_units > -kExact && m_units < kExact) {
        return double(m_units) / double(pow10(m_scale));
    }
    return QLocale::c().toDouble(toString());
}

qint64 Decimal::truncated() const {
    return qint64(Wide(m_units) / pow10(m_scale));
}

Decimal Decimal::rounded(int scale) const {
    scale = std::clamp(scale, 0, kMaxScale);
    const Form form = (m_form == Form::WholeNumber && scale == 0) ? Form::WholeNumber
                      : m_form == Form::WholeNumber               ? Form::Fraction
                                                                  : m_form;
    if (m_approximate) {
        return withForm(form);  // far beyond the smallest unit in any case
    }
    if (scale >= m_scale) {
        return narrow(Wide(m_units) * pow10(scale - m_scale), scale, form);
    }
    return fromUnits(qint64(shiftDown(m_units, m_scale - scale)), scale, form);
}

Decimal operator+(const Decimal &a, const Decimal &b) {
    if (a.isApproximate() || b.isApproximate()) {
        return ofResult(a.toDouble() + b.toDouble(), combined(a, b, 0));
    }
    Wide ua, ub;
    int scale;
    align(a, b, ua, ub, scale);
    return narrow(ua + ub, scale, combined(a, b, scale));
}

Decimal operator-(const Decimal &a, const Decimal &b) {
    if (a.isApproximate() || b.isApproximate()) {
        return ofResult(a.toDouble() - b.toDouble(), combined(a, b, 0));
    }
    Wide ua, ub;
    int scale;
    align(a, b, ua, ub, scale);
    return narrow(ua - ub, scale, combined(a, b, scale));
}

Decimal operator*(const Decimal &a, const Decimal &b) {
    if (a.isApproximate() || b.isApproximate()) {
        return ofResult(a.toDouble() * b.toDouble(), combined(a, b, 0));
    }
    const int scale = a.scale() + b.scale();
    return narrow(Wide(a.units()) * Wide(b.units()), scale, combined(a, b, scale));
}

Decimal Decimal::operator-() const {
    if (m_approximate) {
        return ofResult(-m_double, m_form);
    }
    return narrow(-Wide(m_units), m_scale, m_form);
}

bool operator==(const Decimal &a, const Decimal &b) {
    return (a <=> b) == 0;
}

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b) {
    // An approximate value lies beyond every exact one, on the side of its sign.
    if (a.isApproximate() || b.isApproximate()) {
        const auto side = [](const Decimal &d) {
            return d.isApproximate() ? (d.isNegative() ? -1 : 1) : 0;
        };
        if (side(a) != side(b)) {
            return side(a) <=> side(b);
        }
        const double da = a.toDouble();
        const double db = b.toDouble();
        return da < db   ? std::strong_ordering::less
               : da > db ? std::strong_ordering::greater
                         : std::strong_ordering::equal;
    }
    Wide ua, ub;
    int scale;
    align(a, b, ua, ub, scale);
    return ua <=> ub;
}

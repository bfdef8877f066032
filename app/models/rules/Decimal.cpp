#include "Decimal.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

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
// else; only a whole part beyond 64 bits saturates.
Decimal narrow(Wide units, int scale, Decimal::Form form) {
    const int drop = digitsToDrop(units, scale);
    units = shiftDown(units, drop);
    scale -= drop;
    if (!fits(units)) {
        units = units > 0 ? Wide(kMax) : Wide(kMin);
    }
    return Decimal::fromUnits(qint64(units), scale, form);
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

template <class Char>
std::optional<Decimal> parseChars(const Char *p, const Char *end) {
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
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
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
            if (units > kLimit) {
                return std::nullopt;  // whole part far beyond what can be held
            }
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
    if (scale < 0) {
        for (; scale < 0 && units != 0; ++scale) {
            units *= 10;
            if (units > Wide(kMax) + 1) {
                return std::nullopt;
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
        return std::nullopt;
    }
    return Decimal::fromUnits(qint64(units), scale, Decimal::Form::Text);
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
    return parseChars(text.utf16(), text.utf16() + text.size());
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    // Non-ASCII text may carry Unicode white space; read it as UTF-16 so both forms agree.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return parse(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
    }
    return parseChars(text.data(), text.data() + text.size());
}

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) {
        return std::nullopt;
    }
    auto parsed = parse(std::string_view(buffer, size_t(result.ptr - buffer)));
    if (!parsed) {
        return std::nullopt;
    }
    return parsed->withForm(Form::Fraction);
}

Decimal Decimal::withForm(Form form) const {
    Decimal d = *this;
    d.m_form = form;
    return d;
}

QString Decimal::toString() const {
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
    if (scale >= m_scale) {
        return narrow(Wide(m_units) * pow10(scale - m_scale), scale, form);
    }
    return fromUnits(qint64(shiftDown(m_units, m_scale - scale)), scale, form);
}

Decimal operator+(const Decimal &a, const Decimal &b) {
    Wide ua, ub;
    int scale;
    align(a, b, ua, ub, scale);
    return narrow(ua + ub, scale, combined(a, b, scale));
}

Decimal operator-(const Decimal &a, const Decimal &b) {
    Wide ua, ub;
    int scale;
    align(a, b, ua, ub, scale);
    return narrow(ua - ub, scale, combined(a, b, scale));
}

Decimal operator*(const Decimal &a, const Decimal &b) {
    const int scale = a.scale() + b.scale();
    return narrow(Wide(a.units()) * Wide(b.units()), scale, combined(a, b, scale));
}

Decimal Decimal::operator-() const {
    return narrow(-Wide(m_units), m_scale, m_form);
}

bool operator==(const Decimal &a, const Decimal &b) {
    return (a <=> b) == 0;
}

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b) {
    Wide ua, ub;
    int scale;
    align(a, b, ua, ub, scale);
    return ua <=> ub;
}

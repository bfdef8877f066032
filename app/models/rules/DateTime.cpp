#include "DateTime.h"

#include <QHash>

namespace {

// A text's characters as codes: UTF-16 units, or the bytes of UTF-8 text. Every character
// the forms accept is ASCII, and neither form holds a non-ASCII character that reads as one.
struct Chars {
    const char16_t *wide = nullptr;
    const char *bytes = nullptr;
    qsizetype count = 0;

    qsizetype size() const { return count; }
    char16_t operator[](qsizetype i) const {
        return wide ? wide[i] : char16_t(static_cast<unsigned char>(bytes[i]));
    }
};

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Reads exactly `count` digits at `pos`.
bool digits(const Chars &text, qsizetype &pos, int count, int &value) {
    if (pos + count > text.size()) {
        return false;
    }
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i];
        if (!isDigit(c)) {
            return false;
        }
        value = value * 10 + (c - u'0');
    }
    pos += count;
    return true;
}

bool at(const Chars &text, qsizetype pos, char c) {
    return pos < text.size() && text[pos] == char16_t(c);
}

QString padded(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// A local time asks the C library for its zone, under one lock for the whole process and
// with a look at the zone file each time; rows of a reply repeat their days (a bill's date),
// so each thread keeps the moments it made, by local day and time.
QDateTime localMoment(QDate date, QTime time) {
    constexpr std::size_t kMostKept = 1024;
    thread_local QHash<qint64, QDateTime> kept;
    const qint64 key = date.toJulianDay() * 86400000 + time.msecsSinceStartOfDay();
    const auto found = kept.constFind(key);
    if (found != kept.constEnd()) {
        return *found;
    }
    if (std::size_t(kept.size()) >= kMostKept) {
        kept.clear();
    }
    const QDateTime moment(date, time, Qt::LocalTime);
    kept.insert(key, moment);
    return moment;
}

}  // namespace

DateTime::DateTime(const QDateTime &at, int microsecond)
    : m_at(at), m_microsecond(std::clamp(microsecond, 0, 999)) {}

std::optional<DateTime> DateTime::parse(QStringView text) {
    return parseChars(reinterpret_cast<const char16_t *>(text.utf16()), nullptr, text.size());
}

std::optional<DateTime> DateTime::parseUtf8(std::string_view text) {
    return parseChars(nullptr, text.data(), qsizetype(text.size()));
}

std::optional<DateTime> DateTime::parseChars(const char16_t *wide, const char *bytes,
                                             qsizetype size) {
    const Chars text{wide, bytes, size};
    qsizetype pos = 0;
    int year, month, day;
    if (!digits(text, pos, 4, year) || !at(text, pos++, '-') || !digits(text, pos, 2, month) ||
        !at(text, pos++, '-') || !digits(text, pos, 2, day)) {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    int hour = 0, minute = 0, second = 0, micros = 0;
    bool hasZone = false;
    int offsetSeconds = 0;
    if (pos < text.size()) {
        const char16_t sep = text[pos++];
        if (sep != u'T' && sep != u't' && sep != u' ') {
            return std::nullopt;
        }
        if (!digits(text, pos, 2, hour) || !at(text, pos++, ':') || !digits(text, pos, 2, minute)) {
            return std::nullopt;
        }
        if (at(text, pos, ':')) {
            ++pos;
            if (!digits(text, pos, 2, second)) {
                return std::nullopt;
            }
            if (at(text, pos, '.') || at(text, pos, ',')) {
                ++pos;
                int count = 0;
                while (pos < text.size() && isDigit(text[pos])) {
                    if (count < 6) {
                        micros = micros * 10 + (text[pos] - u'0');
                    }
                    ++count;
                    ++pos;
                }
                if (count == 0) {
                    return std::nullopt;
                }
                for (int i = count; i < 6; ++i) {
                    micros *= 10;
                }
            }
        }
        if (hour > 23 || minute > 59 || second > 59) {
            return std::nullopt;
        }
        if (at(text, pos, 'Z') || at(text, pos, 'z')) {
            hasZone = true;
            ++pos;
        } else if (at(text, pos, '+') || at(text, pos, '-')) {
            const int sign = at(text, pos, '-') ? -1 : 1;
            ++pos;
            int zoneHours = 0, zoneMinutes = 0;
            if (!digits(text, pos, 2, zoneHours)) {
                return std::nullopt;
            }
            if (at(text, pos, ':')) {
                ++pos;
                if (!digits(text, pos, 2, zoneMinutes)) {
                    return std::nullopt;
                }
            } else if (pos < text.size() && !digits(text, pos, 2, zoneMinutes)) {
                return std::nullopt;
            }
            if (zoneHours > 23 || zoneMinutes > 59) {
                return std::nullopt;
            }
            hasZone = true;
            offsetSeconds = sign * (zoneHours * 3600 + zoneMinutes * 60);
        }
        if (pos != text.size()) {
            return std::nullopt;
        }
    }
    const QTime time(hour, minute, second, micros / 1000);
    QDateTime moment;
    if (hasZone) {
        // The moment in UTC straight from its milliseconds: a zone object for the offset, or
        // a date and time checked again, costs several times the rest of the parse, and a
        // list's rows carry a few dates each.
        constexpr qint64 kEpochDay = 2440588;  // the Julian day of 1970-01-01
        constexpr qint64 kDayMsecs = 86400000;
        moment = QDateTime::fromMSecsSinceEpoch((date.toJulianDay() - kEpochDay) * kDayMsecs +
                                                    time.msecsSinceStartOfDay() -
                                                    qint64(offsetSeconds) * 1000,
                                                Qt::UTC);
    } else {
        moment = localMoment(date, time);
    }
    if (!moment.isValid()) {
        return std::nullopt;
    }
    return DateTime(moment, micros % 1000);
}

QString DateTime::toDayText() const {
    const QDate d = m_at.date();
    return padded(d.year(), 4) + QLatin1Char('-') + padded(d.month(), 2) + QLatin1Char('-') +
           padded(d.day(), 2);
}

QString DateTime::toIsoText() const {
    const QTime t = m_at.time();
    QString text = toDayText() + QLatin1Char('T') + padded(t.hour(), 2) + QLatin1Char(':') +
                   padded(t.minute(), 2) + QLatin1Char(':') + padded(t.second(), 2) +
                   QLatin1Char('.') + padded(t.msec(), 3);
    if (m_microsecond != 0) {
        text += padded(m_microsecond, 3);
    }
    if (isUtc()) {
        text += QLatin1Char('Z');
    }
    return text;
}

#include "DateTime.h"

#include <QHash>
#include <QTimeZone>

namespace {

// Reads exactly `count` digits at `pos`.
bool digits(QStringView text, qsizetype &pos, int count, int &value) {
    if (pos + count > text.size()) {
        return false;
    }
    value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    pos += count;
    return true;
}

bool at(QStringView text, qsizetype pos, char c) {
    return pos < text.size() && text[pos] == QLatin1Char(c);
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
        const QChar sep = text[pos++];
        if (sep != QLatin1Char('T') && sep != QLatin1Char('t') && sep != QLatin1Char(' ')) {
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
                while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
                    if (count < 6) {
                        micros = micros * 10 + (text[pos].unicode() - '0');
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
        moment = QDateTime(date, time, QTimeZone(offsetSeconds)).toUTC();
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

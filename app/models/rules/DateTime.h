#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

// A point in time read from a reply: in UTC when the text carried a zone ("Z" or an
// offset), else in local time. It keeps the microseconds that QDateTime cannot hold, so a
// time read with them is written back with them.
class DateTime {
public:
    DateTime() = default;
    // microsecond: the part below the millisecond, 0 to 999.
    explicit DateTime(const QDateTime &at, int microsecond = 0);

    // ISO 8601: year-month-day with dashes, optionally followed (after "T" or a blank) by
    // hours and minutes, optional seconds and fraction, and an optional zone ("Z", +hh:mm,
    // +hhmm, +hh). Calendar and clock ranges are checked; anything else gives none.
    static std::optional<DateTime> parse(QStringView text);
    // The same, from UTF-8 text.
    static std::optional<DateTime> parseUtf8(std::string_view text);

    bool isValid() const { return m_at.isValid(); }
    bool isUtc() const { return m_at.timeSpec() == Qt::UTC; }
    QDateTime toQDateTime() const { return m_at; }
    QDate date() const { return m_at.date(); }
    int microsecond() const { return m_microsecond; }

    // Day form: 2024-05-01 (year padded to four digits, month and day to two).
    QString toDayText() const;
    // Date-time form: 2024-05-01T10:15:00.000, microseconds after the milliseconds when
    // there are any, and a trailing Z for a time held in UTC.
    QString toIsoText() const;

    friend bool operator==(const DateTime &a, const DateTime &b) {
        return a.m_at == b.m_at && a.m_at.timeSpec() == b.m_at.timeSpec() &&
               a.m_microsecond == b.m_microsecond;
    }

private:
    // One of `wide` (UTF-16) and `bytes` (UTF-8) holds the text.
    static std::optional<DateTime> parseChars(const char16_t *wide, const char *bytes,
                                              qsizetype size);
    QDateTime m_at;
    int m_microsecond = 0;
};

/*
 * Finds values in the JSON health reply and turns them into the texts and colours the dashboard
 * shows. Lookups return references, so the reply must outlive their use. The number and text
 * readers then convert the value found, and the colour functions grade the result by fixed limits
 * or status words.
 */
#include "settings/ServerHealthValues.h"

#include <charconv>
#include <cmath>

namespace serverhealth {

// Takes one key per pass: "cpu.usage.idle" steps through "cpu", "usage" and "idle", and the piece
// without a dot ends the walk. A key that itself contains a dot cannot be reached.
const Json &at(const Json &root, std::string_view path) {
    const Json *node = &root;
    while (true) {
        const std::size_t dot = path.find('.');
        node = &rules::valueAt(*node, path.substr(0, dot));
        if (dot == std::string_view::npos) {
            return *node;
        }
        path.remove_prefix(dot + 1);
    }
}

const Json &listAt(const Json &root, std::string_view path) {
    // Static, so the returned reference stays valid after the call.
    static const Json empty = Json::array();
    const Json &value = at(root, path);
    return value.is_array() ? value : empty;
}

QString doubleText(double value) {
    // Must come first: "inf" and "nan" hold neither "." nor "e" and would get ".0" added below.
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // 16 is written as "16" and becomes "16.0"; 1e+20 already shows it is no integer and stays.
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return QString::fromStdString(text);
}

QString asReceived(const Json &value, const QString &fallback) {
    if (value.is_number_integer()) {
        // Read as unsigned so that values beyond the signed 64-bit range keep their digits.
        return value.is_number_unsigned() ? QString::number(value.get<quint64>())
                                          : QString::number(value.get<qint64>());
    }
    if (value.is_number_float()) {
        return doubleText(value.get<double>());
    }
    if (value.is_string()) {
        return rules::toQString(value);
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (value.is_null()) {
        return fallback;
    }
    return QString::fromStdString(rules::dump(value));
}

std::optional<double> number(const Json &value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        bool ok = false;
        // Spaces around the number are accepted, but "42%" fails and gives no value.
        const double parsed = rules::toQString(value).trimmed().toDouble(&ok);
        if (ok) {
            return parsed;
        }
    }
    return std::nullopt;
}

QString oneDecimal(double value) {
    return QString::number(value, 'f', 1);
}

QString whole(double value) {
    return QString::number(static_cast<qint64>(std::trunc(value)));
}

QString grouped(qint64 value) {
    const QString digits = QString::number(value < 0 ? -value : value);
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one
        // before 2 and one before 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += QLatin1Char(',');
        }
        out += digits[i];
    }
    return value < 0 ? QStringLiteral("-") + out : out;
}

QString megabytesAsGigabytes(double megabytes) {
    return doubleText(megabytes / 1024.0);
}

QColor tempColor(std::optional<double> degrees) {
    if (!degrees) {
        return textSecondary;
    }
    // Checked from hottest down with strict limits, so exactly 80 is yellow and exactly 55 is
    // green.
    if (*degrees > 80) {
        return accentRed;
    }
    if (*degrees > 70) {
        return accentYellow;
    }
    if (*degrees > 55) {
        return accentOrange;
    }
    return accentGreen;
}

QColor loadColor(double percent) {
    if (percent > 80) {
        return accentRed;
    }
    if (percent > 60) {
        return accentYellow;
    }
    return accentGreen;
}

QColor healthStatusColor(const QString &status) {
    const QString key = status.trimmed().toUpper();
    if (key == QLatin1String("POOR")) {
        return accentRed;
    }
    if (key == QLatin1String("FAIR")) {
        return accentYellow;
    }
    return accentGreen;
}

QColor processCpuColor(const QString &cellText, const QColor &plain) {
    QString text = cellText;
    if (text.endsWith(QLatin1Char('%'))) {
        text.chop(1);
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Text without a number, such as a dash, counts as 0 and keeps the plain colour.
    const double share = ok ? value : 0;
    if (share > 50) {
        return accentRed;
    }
    if (share > 20) {
        return accentYellow;
    }
    return plain;
}

}  // namespace serverhealth

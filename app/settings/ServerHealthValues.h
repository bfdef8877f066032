#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

#include "models/rules/Json.h"

// How the health dashboard turns reply values into texts and colours. Every reader takes
// any JSON value and falls back to the caller's default for a missing key or another kind.
namespace serverhealth {

using rules::Json;

// The value under a dotted path ("cpu.usage.idle"), or null when any step is missing.
const Json &at(const Json &root, std::string_view path);
// The list under a path, or an empty list.
const Json &listAt(const Json &root, std::string_view path);

// The value's own text: integers as digits, fractions in their shortest round-trip form
// keeping ".0", texts unchanged, booleans as "true"/"false"; `fallback` for null.
QString asReceived(const Json &value, const QString &fallback);
// Any number (or number text) as a double; none otherwise.
std::optional<double> number(const Json &value);
// A double in the as-received form of a fraction (16.0, 7.8125).
QString doubleText(double value);
QString oneDecimal(double value);
QString whole(double value);
QString grouped(qint64 value);
// Megabytes as gigabytes, printed as a fraction.
QString megabytesAsGigabytes(double megabytes);

inline const QColor accentGreen{0xFF4ADE80u};
inline const QColor accentYellow{0xFFFBBF24u};
inline const QColor accentOrange{0xFFFB923Cu};
inline const QColor accentRed{0xFFF87171u};
inline const QColor accentBlue{0xFF60A5FAu};
inline const QColor accentPurple{0xFFA78BFAu};
inline const QColor textSecondary{QStringLiteral("#6B7280")};

// The temperature colour; grey when there is no reading.
QColor tempColor(std::optional<double> degrees);
// Loads and usage: red above 80, yellow above 60, green otherwise.
QColor loadColor(double percent);
// The health score's colour from the server's status: red for "POOR", yellow for "FAIR",
// green for "GOOD", "HEALTHY" and any other status.
QColor healthStatusColor(const QString &status);
// A process's CPU share: red above 50, yellow above 20, otherwise `plain`.
QColor processCpuColor(const QString &cellText, const QColor &plain);

}  // namespace serverhealth

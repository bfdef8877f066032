/*
 * Decides whether an installer's signer is the expected publisher by comparing certificate
 * thumbprints. Both thumbprints are first reduced to bare upper-case hex digits, so separators and
 * letter case make no difference to the comparison.
 */
#include "runner/plugins/updater/PublisherCheck.h"

namespace runner {

QString normalisedThumbprint(const QString &text) {
    QString hex;
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char(':')) {
            continue;
        }
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!digit && !letter) {
            // Gives up the whole text and not just this character: "AB-CD" gives an empty result,
            // where skipping the dash would give "ABCD".
            return {};
        }
        hex.append(c.toUpper());
    }
    return hex;
}

bool publisherMatches(const QString &signerName, const QString &signerThumbprint,
                      const QString &expectedName, const QString &expectedThumbprint) {
    // A display name is anyone's to put on a certificate: without a thumbprint to compare
    // nothing matches.
    const QString wanted = normalisedThumbprint(expectedThumbprint);
    Q_UNUSED(signerName);
    Q_UNUSED(expectedName);
    return !wanted.isEmpty() && wanted == normalisedThumbprint(signerThumbprint);
}

}  // namespace runner

#pragma once

#include <QString>

namespace runner {

// A certificate thumbprint as hex digits in upper case, whatever separators it was written
// with ("ab cd:EF" -> "ABCDEF"); empty when anything else is in it.
QString normalisedThumbprint(const QString &text);

// Whether the installer's signer is the expected publisher: its certificate's thumbprint
// is the expected one, however it is named. Without an expected thumbprint nothing
// matches: a name alone is anyone's to put on a certificate.
bool publisherMatches(const QString &signerName, const QString &signerThumbprint,
                      const QString &expectedName, const QString &expectedThumbprint);

}  // namespace runner

#pragma once

#include <QString>

namespace runner {

// A certificate thumbprint as hex digits in upper case, whatever separators it was written
// with ("ab cd:EF" -> "ABCDEF"); empty when anything else is in it.
QString normalisedThumbprint(const QString &text);

// Whether the installer's signer is the expected publisher: by the certificate's
// thumbprint when one is expected, else by its name.
bool publisherMatches(const QString &signerName, const QString &signerThumbprint,
                      const QString &expectedName, const QString &expectedThumbprint);

}  // namespace runner

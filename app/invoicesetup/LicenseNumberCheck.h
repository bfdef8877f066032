#pragma once

#include <QString>

#include <optional>

#include "models/LicenseTypeModel.h"

// The check of a registration number against its licence type's pattern. The pattern
// comes from the server, so it is compiled under tight match limits: an invalid pattern
// checks nothing, and one that backtracks without end gives up at once as no match.
class LicenseNumberCheck {
public:
    // Whether the pattern is found anywhere in the value; none when the pattern is blank
    // or does not compile (no check).
    static std::optional<bool> searchMatches(const QString &pattern, const QString &value);
    // The error text for the number, none when it passes. Only a typed row with a
    // number and a pattern is checked.
    static std::optional<QString> validate(const std::optional<LicenseTypeDatum> &type,
                                           const QString &value);
};

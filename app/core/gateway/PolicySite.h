#pragma once

#include <QString>

// The maker's web sites: the one the policy pages lie below (a build setting, ending in
// "/", which tests point at their server) and the maker's own page.
class PolicySite {
public:
    static QString origin();
    static QString makerPage();
    // An empty text returns to the build setting.
    static void setOrigin(const QString &site);
};

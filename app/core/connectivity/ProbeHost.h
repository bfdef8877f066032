#pragma once

#include <QString>

// The public host name whose look-up tells whether the internet can be reached: a
// build setting, overridden at run time by the environment variable TANDIRO_PROBE_HOST.
class ProbeHost {
public:
    static QString name();
};

#pragma once

#include <QByteArray>
#include <QDate>

#include <ctime>

#include "core/text/ShopClock.h"

namespace shoptest {

// For its life, sets the machine's zone to one whose date is not the shop's today, so a
// screen that reads the machine's calendar shows or sends a day the shop is not in. One
// of the two zones always differs: UTC-12 until 17:30 in India, UTC+14 from 15:30.
class MachineOffTheShopsDay {
public:
    MachineOffTheShopsDay() : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ")) {
        for (const char *zone : {"Etc/GMT+12", "Pacific/Kiritimati"}) {
            qputenv("TZ", zone);
            tzset();
            if (QDate::currentDate() != ShopClock::today()) {
                m_differs = true;
                return;
            }
        }
    }
    ~MachineOffTheShopsDay() {
        if (m_had) {
            qputenv("TZ", m_before);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    MachineOffTheShopsDay(const MachineOffTheShopsDay &) = delete;
    MachineOffTheShopsDay &operator=(const MachineOffTheShopsDay &) = delete;

    // False when the machine's date could not be moved off the shop's.
    bool differs() const { return m_differs; }

private:
    bool m_had;
    QByteArray m_before;
    bool m_differs = false;
};

}  // namespace shoptest

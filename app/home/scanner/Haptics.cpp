/*
 * Each pulse request adds one to a process-wide counter that the count functions read back; the
 * counters are atomic, so requests from several threads lose no increment.
 */
#include "home/scanner/Haptics.h"

#include <QLoggingCategory>

#include <atomic>

#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcHaptics, "tandiro.haptics")

namespace Haptics {

namespace {
std::atomic<int> mediumPulses{0};
std::atomic<int> heavyPulses{0};
}  // namespace

void mediumImpact() {
    ++mediumPulses;
    qCDebug(lcHaptics) << "medium pulse (no vibration motor here)";
}

void heavyImpact() {
    ++heavyPulses;
    qCDebug(lcHaptics) << "heavy pulse (no vibration motor here)";
}

int mediumCount() {
    return mediumPulses;
}

int heavyCount() {
    return heavyPulses;
}

}  // namespace Haptics

/*
 * Calls a tap's action only if set; an empty std::function would throw.
 */
#include "components/TapLog.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBoxes)

void runTap(const std::function<void()> &action) {
    if (action) {
        action();
    } else {
        qCDebug(lcBoxes) << "no click define";
    }
}

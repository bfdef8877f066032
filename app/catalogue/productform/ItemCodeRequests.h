#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"

// The item-code questions the product form asks over the realtime connection:
// "sku:check" (is this code free?) and "sku:generate" (a fresh code). Each asks for an
// acknowledgement and is given up after a time limit, so a lost answer never leaves the
// form waiting for good.
namespace ItemCodeRequests {

enum class CheckOutcome { free, taken, timedOut, notSent };

// Shown when a check was given up.
inline const QString kCheckTimedOutMessage =
    QStringLiteral("Could not check the item code. Please try again.");

// stockId: the edited row's stock id, so the server counts the row's own code as free.
// done runs once: the answer, timedOut after the limit (a later answer is dropped), or
// notSent when the emit was refused or the connection carrying it was lost.
void check(const QString &code, const std::optional<QString> &stockId, QObject *context,
           Completion<CheckOutcome> done);

struct GenerateAnswer {
    bool answered = false;  // false: not sent, or the connection carrying it was lost
    QString code;           // the cleaned code; empty unless status was true and sku usable
};

// No limit here: the form keeps its own fallback and still applies an answer that comes
// after it.
void generate(QObject *context, Completion<GenerateAnswer> done);

// The limits of a check and of the form's generate fallback (8 s); tests shorten them.
int checkTimeoutMs();
void setCheckTimeoutMs(int ms);
int generateFallbackMs();
void setGenerateFallbackMs(int ms);

}  // namespace ItemCodeRequests

/*
 * Process-wide mutable values, with what they hold until something sets them.
 */
#include "core/AppGlobals.h"

bool appIsDark = false;
QString appPrimaryColor = QStringLiteral("#0A5AD4");
QString socketAuthToken;

#pragma once

#include <QLoggingCategory>

// Every logging category of the app and the runner is defined with
// TANDIRO_LOGGING_CATEGORY. Debug lines name hosts, rooms, paths and file names, so a
// release build (NDEBUG) leaves them off unless a logging rule turns them on; info,
// warnings and errors always show.
#ifdef NDEBUG
#define TANDIRO_LOG_THRESHOLD QtInfoMsg
#else
#define TANDIRO_LOG_THRESHOLD QtDebugMsg
#endif

#define TANDIRO_LOGGING_CATEGORY(name, id) Q_LOGGING_CATEGORY(name, id, TANDIRO_LOG_THRESHOLD)

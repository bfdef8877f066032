#pragma once

#include <QtCore/qglobal.h>

// The channel library is its own shared object: the runner and the app library must
// share one BinaryMessenger type, and the logic layers link it without any widget module.
#if defined(TANDIRO_CHANNELS_BUILD)
#define TANDIRO_CHANNELS_EXPORT Q_DECL_EXPORT
#else
#define TANDIRO_CHANNELS_EXPORT Q_DECL_IMPORT
#endif

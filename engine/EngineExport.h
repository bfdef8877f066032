/*
 * Switches the engine's classes and functions between exported and imported symbols.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(TANDIRO_ENGINE_BUILD)
#define TANDIRO_ENGINE_EXPORT Q_DECL_EXPORT
#else
#define TANDIRO_ENGINE_EXPORT Q_DECL_IMPORT
#endif

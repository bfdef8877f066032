#pragma once

// The one C entry point the application library exports. The engine resolves it by
// name and calls it once, on the UI thread, after the native plugins are registered.
// It returns 0 when the application started.
namespace engine {
class Engine;
}

extern "C" {
using TandiroAppEntry = int (*)(engine::Engine *engine);
}

#define TANDIRO_DEFAULT_ENTRYPOINT "tandiro_app_main"

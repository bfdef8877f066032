#pragma once

// The app is two libraries in data/: the first, which the engine loads (libapp.so: the
// entry point and the splash's picture, on QtCore, QtGui and QtWidgets alone), and the
// body beside it (every layer and the Qt modules they need), which the first loads while
// the splash paints and then calls once, on the UI thread. The body's entry point takes
// the engine as the first one's does and returns 0 when the application started.
namespace engine {
class Engine;
}

extern "C" {
using TandiroBodyEntry = int (*)(engine::Engine *engine);
}

// The library's base name; the system's prefix and suffix are added when it is loaded.
#define TANDIRO_BODY_LIBRARY "app_body"
#define TANDIRO_BODY_ENTRYPOINT "tandiro_app_body"

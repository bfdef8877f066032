#pragma once

#include <QObject>

#include <functional>

// Runs work that must not delay the window's first frame: on the turn after the first
// paint of any widget, or after a second when nothing paints (no window at all). Dropped
// when context goes first.
void runAfterFirstFrame(QObject *context, std::function<void()> work);

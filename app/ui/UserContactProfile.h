#pragma once

#include <QString>

#include <functional>

class QWidget;

// A 40 px round avatar: the photo at `image` (a path on the server) when there is one,
// else, and when the photo cannot be loaded, the first letter of `name` in white on a
// disc of `color` (a hex text; empty means white in the dark palette, black in the
// light one). Only the letter disc reacts to taps.
QWidget *userContactProfile(const QString &color, const QString &image, const QString &name,
                            std::function<void()> onTap = {}, QWidget *parent = nullptr);

#pragma once

#include <QString>

// One launcher shortcut: its id, its (translated) label, the icon asset it shows and
// the icon's name on the launcher's side.
struct ShortcutConfig {
    QString id;
    QString label;
    QString iconAsset;  // "assets/..." path of the packaged icon
    QString iconName;
};

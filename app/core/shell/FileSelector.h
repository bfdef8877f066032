#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/async/Completion.h"

// A kind of file the chooser offers: its label and extensions without the dot.
struct FileTypeGroup {
    QString label;
    QStringList extensions;
};

// The runner's file chooser over the file selector channel (the desktop's own dialog).
class FileSelector {
public:
    // The chosen path, or nothing when cancelled or when the chooser cannot be reached.
    static void openFile(const QList<FileTypeGroup> &groups, QObject *context,
                         Completion<std::optional<QString>> done);
};

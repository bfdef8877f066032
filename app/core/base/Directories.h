#pragma once

#include <QString>

// Where media received and sent are kept, below one fixed root. Each path is computed
// once, on first use; nothing here creates the folders.
class Directories {
public:
    static const QString &mainDir();
    static const QString &mainMediaDir();
    static const QString &fileMainDir();
    static const QString &fileSentDir();
    static const QString &audiomainDir();
    static const QString &audioSentDir();
    static const QString &videoDirPath();
    static const QString &videoSentDirPath();
    static const QString &imagesDirPath();
    static const QString &imagesSentDirPath();
    static const QString &thumbnailsDirPath();
};

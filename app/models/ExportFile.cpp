/*
 * Builds the record of an exported file and cleans its name for saving. make() runs the given name
 * through safeFileName(), then the fallback name, and last uses a fixed one, so the name is never
 * empty.
 */
#include "models/ExportFile.h"

#include <algorithm>

namespace {

constexpr qsizetype kMaxExportNameLength = 200;

// The slash and backslash are left out because safeFileName() needs them to find the folder part.
bool refusedInWindowsNames(QChar ch) {
    switch (ch.unicode()) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            return false;
    }
}

}  // namespace

// Any one sign is enough, in any letter case.
bool ExportFile::isPdf() const {
    return extension.toLower() == QLatin1String("pdf") ||
           mimeType.toLower().contains(QLatin1String("pdf")) ||
           fileName.toLower().endsWith(QLatin1String(".pdf"));
}

QString ExportFile::safeFileName(const QString &name) {
    QString kept;
    kept.reserve(name.size());
    for (const QChar ch : name) {
        if (ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format) {
            continue;
        }
        kept.append(refusedInWindowsNames(ch) ? QLatin1Char('_') : ch);
    }
    // Without a separator cut is -1, so the whole name is kept; "a/b:c.pdf" gives "b_c.pdf".
    const qsizetype cut =
        std::max(kept.lastIndexOf(QLatin1Char('/')), kept.lastIndexOf(QLatin1Char('\\')));
    QString base = kept.mid(cut + 1).trimmed();
    if (base.size() > kMaxExportNameLength) {
        // Keep the ending, which names the kind of file.
        base = base.right(kMaxExportNameLength);
    }
    // Leading dots go after the shortening, which can itself leave a dot in front.
    qsizetype start = 0;
    while (start < base.size() && base[start] == QLatin1Char('.')) {
        ++start;
    }
    base = base.mid(start);
    // Windows does not keep trailing dots or spaces. A name such as ".." ends up empty here, which
    // callers must handle.
    while (!base.isEmpty() && (base.back() == QLatin1Char('.') || base.back().isSpace())) {
        base.chop(1);
    }
    return base;
}

ExportFile ExportFile::make(const QString &fileName, const QString &fallbackName, bool pdf,
                            QByteArray bytes) {
    ExportFile file;
    file.extension = pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
    file.mimeType =
        pdf ? QStringLiteral("application/pdf")
            : QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    file.fileName = safeFileName(fileName);
    if (file.fileName.isEmpty()) {
        file.fileName = safeFileName(fallbackName);
    }
    if (file.fileName.isEmpty()) {
        file.fileName = QStringLiteral("export.") + file.extension;
    }
    file.bytes = std::move(bytes);
    return file;
}

/*
 * Registers each scheme from linkSchemes() by writing four values under the current user's
 * registry classes, all through one helper. A scheme whose writes fail is logged, and the loop
 * still goes on to the next one.
 */
#include <windows.h>

#include <QDir>
#include <QLoggingCategory>

#include <string>

#include "runner/plugins/deep_links/LinkSchemes.h"

Q_DECLARE_LOGGING_CATEGORY(lcDeepLinks)

namespace runner {

namespace {

// An empty name writes the key's default value. The size passed is in bytes and counts the closing
// null, as REG_SZ expects: "URL:pellumo" has 11 characters, so 24 bytes.
bool setValue(const QString &key, const QString &name, const QString &value) {
    const std::wstring k = key.toStdWString();
    const std::wstring n = name.toStdWString();
    const std::wstring v = value.toStdWString();
    const LSTATUS status =
        RegSetKeyValueW(HKEY_CURRENT_USER, k.c_str(), name.isEmpty() ? nullptr : n.c_str(), REG_SZ,
                        v.c_str(), DWORD((v.size() + 1) * sizeof(wchar_t)));
    return status == ERROR_SUCCESS;
}

}  // namespace

// Per-user classes need no administrator rights; the link reaches us as one quoted
// argument, so nothing in it can add arguments of its own.
void registerLinkSchemes(const QString &executable) {
    const QString exe = QDir::toNativeSeparators(executable);
    const QString command = QLatin1Char('"') + exe + QStringLiteral("\" \"%1\"");
    for (const QString &scheme : linkSchemes()) {
        const QString base = QStringLiteral("Software\\Classes\\") + scheme;
        // The chain stops at the first write that fails, leaving earlier values in place. "URL
        // Protocol" stays empty: its presence is what marks the class as a link scheme.
        const bool ok = setValue(base, {}, QStringLiteral("URL:") + scheme) &&
                        setValue(base, QStringLiteral("URL Protocol"), {}) &&
                        setValue(base + QStringLiteral("\\DefaultIcon"), {},
                                 QLatin1Char('"') + exe + QStringLiteral("\",0")) &&
                        setValue(base + QStringLiteral("\\shell\\open\\command"), {}, command);
        if (!ok) {
            qCWarning(lcDeepLinks).noquote() << "the link scheme" << scheme << "was not registered";
        }
    }
}

}  // namespace runner

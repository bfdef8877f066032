// Windows: the installer's Authenticode signature is checked with WinVerifyTrust, the
// installer starts with CreateProcess, and with the shell's "runas" verb when it asks
// for administrator rights.

// windows.h first: the other headers use its types. The blank line keeps it first.
#include <windows.h>

#include <shellapi.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <QDir>

#include <iterator>
#include <string>

#include "runner/plugins/updater/InstallerServices.h"
#include "runner/plugins/updater/WindowsCommandLine.h"

namespace runner {

namespace {

QString systemMessage(DWORD code) {
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed()
                          : QStringLiteral("system error %1").arg(code);
    if (buffer) {
        LocalFree(buffer);
    }
    return text;
}

QString signerOf(HANDLE stateData) {
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(stateData);
    CRYPT_PROVIDER_SGNR *signer =
        provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT *certificate = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    if (!certificate || !certificate->pCert) {
        return {};
    }
    wchar_t name[512] = {};
    const DWORD length = CertGetNameStringW(certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0,
                                            nullptr, name, DWORD(std::size(name)));
    return length > 1 ? QString::fromWCharArray(name) : QString();
}

class WindowsInstallerServices final : public InstallerServices {
public:
    Outcome verify(const QString &path, const QString &publisher) override {
        const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
        WINTRUST_FILE_INFO fileInfo{};
        fileInfo.cbStruct = sizeof(fileInfo);
        fileInfo.pcwszFilePath = file.c_str();
        WINTRUST_DATA data{};
        data.cbStruct = sizeof(data);
        data.dwUIChoice = WTD_UI_NONE;
        data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
        data.dwUnionChoice = WTD_CHOICE_FILE;
        data.pFile = &fileInfo;
        data.dwStateAction = WTD_STATEACTION_VERIFY;
        data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        const LONG status = WinVerifyTrust(nullptr, &action, &data);
        const QString signer = status == ERROR_SUCCESS ? signerOf(data.hWVTStateData) : QString();
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(nullptr, &action, &data);

        if (status != ERROR_SUCCESS) {
            return {false,
                    QStringLiteral("untrusted"),
                    QStringLiteral("The installer's signature is missing, broken or not trusted "
                                   "(0x%1)")
                        .arg(quint32(status), 8, 16, QLatin1Char('0')),
                    qint64(quint32(status)),
                    {}};
        }
        if (signer != publisher) {
            return {false, QStringLiteral("untrusted"),
                    QStringLiteral("The installer is signed by \"%1\", not by \"%2\"")
                        .arg(signer, publisher),
                    0, signer};
        }
        return {true, {}, {}, 0, signer};
    }

    Outcome start(const QString &path, const QStringList &arguments) override {
        const QString native = QDir::toNativeSeparators(path);
        const std::wstring application = native.toStdWString();
        std::wstring commandLine =
            windowsCommandLine(QStringList{native} + arguments).toStdWString();
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                            DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                            &process)) {
            // ERROR_ELEVATION_REQUIRED (740) when the installer asks for administrator rights.
            const DWORD code = GetLastError();
            return {false, QStringLiteral("start_failed"), systemMessage(code), qint64(code), {}};
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return {true, {}, {}, 0, {}};
    }

    // The installer is the file to open and the switches its parameters: no shell
    // command is built, so no character of the path can become a command.
    Outcome startElevated(const QString &path, const QStringList &arguments) override {
        const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
        const std::wstring parameters = windowsCommandLine(arguments).toStdWString();
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOASYNC;
        info.lpVerb = L"runas";
        info.lpFile = file.c_str();
        info.lpParameters = parameters.c_str();
        info.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&info)) {
            const DWORD code = GetLastError();
            return {false, QStringLiteral("start_failed"), systemMessage(code), qint64(code), {}};
        }
        return {true, {}, {}, 0, {}};
    }
};

}  // namespace

std::unique_ptr<InstallerServices> InstallerServices::create() {
    return std::make_unique<WindowsInstallerServices>();
}

}  // namespace runner

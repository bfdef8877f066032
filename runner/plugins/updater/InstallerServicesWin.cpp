// Windows: the installer's Authenticode signature is checked with WinVerifyTrust, the
// installer starts with CreateProcess, and with the shell's "runas" verb when it asks
// for administrator rights.

// windows.h first: the other headers use its types. The blank line keeps it first.
#include <windows.h>

#include <shellapi.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <QByteArray>
#include <QDir>

#include <iterator>
#include <map>
#include <string>

#include "runner/plugins/updater/InstallerServices.h"
#include "runner/plugins/updater/PublisherCheck.h"
#include "runner/plugins/updater/WindowsCommandLine.h"

namespace runner {

namespace {

// With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence the
// cast of a pointer to the pointer and the LocalFree. IGNORE_INSERTS leaves placeholders such as
// %1 alone, as no values are passed for them. A code without a text, say 9999999, gives "system
// error 9999999".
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

struct Signer {
    QString name;
    QString thumbprint;  // SHA-1 of the certificate, as hex
};

// Reads the first signer's own certificate, at index 0 of its chain. The state data belongs to
// WinVerifyTrust, so this must run after the verify call and before the close call, and nothing
// found here is freed. A missing link gives an empty Signer.
Signer signerOf(HANDLE stateData) {
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(stateData);
    CRYPT_PROVIDER_SGNR *signer =
        provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT *certificate = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    if (!certificate || !certificate->pCert) {
        return {};
    }
    Signer found;
    wchar_t name[512] = {};
    const DWORD length = CertGetNameStringW(certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0,
                                            nullptr, name, DWORD(std::size(name)));
    // The length counts the terminating NUL, so 1 means an empty name.
    if (length > 1) {
        found.name = QString::fromWCharArray(name);
    }
    BYTE hash[20] = {};
    DWORD hashSize = DWORD(sizeof(hash));
    if (CertGetCertificateContextProperty(certificate->pCert, CERT_SHA1_HASH_PROP_ID, hash,
                                          &hashSize)) {
        // The 20 bytes become 40 upper-case hex digits; bytes 0x0A 0xFF would read "0AFF".
        found.thumbprint = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(hash), int(hashSize)).toHex().toUpper());
    }
    return found;
}

// A path has to pass verify() before either start accepts it, and m_held is the record of that.
// Its keys are native paths compared exactly, so a start must be given the path spelled as it was
// for the check. A successful start uses up the check; a failed one leaves it in place.
class WindowsInstallerServices final : public InstallerServices {
public:
    ~WindowsInstallerServices() override {
        for (const auto &[path, file] : m_held) {
            CloseHandle(file);
        }
    }

    // The file is opened first and held open, readable by others but closed to writing,
    // renaming and deleting: the signature is checked on that handle, and the start that
    // follows runs the very bytes that were checked.
    Outcome verify(const QString &path, const QString &publisher,
                   const QString &thumbprint) override {
        const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
        // An earlier check of this path ends here: if the new one fails, the old approval must not
        // remain, and storing a new handle over the old one would leak it.
        release(file);
        const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            return {false,
                    QStringLiteral("untrusted"),
                    QStringLiteral("The installer cannot be opened for its check: ") +
                        systemMessage(code),
                    qint64(code),
                    {}};
        }
        WINTRUST_FILE_INFO fileInfo{};
        fileInfo.cbStruct = sizeof(fileInfo);
        fileInfo.pcwszFilePath = file.c_str();
        fileInfo.hFile = held;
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
        // The signer is read between the two WinVerifyTrust calls, because the close call frees
        // the state it is read from. The close is needed after a failed check too.
        const Signer signer = status == ERROR_SUCCESS ? signerOf(data.hWVTStateData) : Signer{};
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(nullptr, &action, &data);

        if (status != ERROR_SUCCESS) {
            CloseHandle(held);
            // The cast to unsigned keeps the code at eight digits: the negative status for a
            // missing signature reads 0x800b0100 instead of being sign-extended.
            return {false,
                    QStringLiteral("untrusted"),
                    QStringLiteral("The installer's signature is missing, broken or not trusted "
                                   "(0x%1)")
                        .arg(quint32(status), 8, 16, QLatin1Char('0')),
                    qint64(quint32(status)),
                    {}};
        }
        if (!publisherMatches(signer.name, signer.thumbprint, publisher, thumbprint)) {
            CloseHandle(held);
            // Both branches refuse the file and differ in the message. The signer's name is
            // returned as well, so the caller can tell who did sign it.
            if (normalisedThumbprint(thumbprint).isEmpty()) {
                return {false, QStringLiteral("untrusted"),
                        QStringLiteral("No publisher thumbprint is set, so the installer's "
                                       "signer cannot be told apart from a look-alike"),
                        0, signer.name};
            }
            return {false, QStringLiteral("untrusted"),
                    QStringLiteral("The installer is signed by \"%1\" (%2), not by the "
                                   "certificate %3")
                        .arg(signer.name, signer.thumbprint, thumbprint),
                    0, signer.name};
        }
        // Recorded after both checks have passed; every refusal above closes the handle instead.
        m_held[file] = held;
        return {true, {}, {}, 0, signer.name};
    }

    Outcome start(const QString &path, const QStringList &arguments) override {
        const QString native = QDir::toNativeSeparators(path);
        const std::wstring application = native.toStdWString();
        if (m_held.find(application) == m_held.end()) {
            return unverified();
        }
        // The program is repeated as the first argument, where a started program expects its own
        // name. CreateProcessW may write into this buffer, so it has to be a modifiable string.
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
            // The path stays held, so startElevated() can follow a refusal with error 740 without
            // a new check.
            return {false, QStringLiteral("start_failed"), systemMessage(code), qint64(code), {}};
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // Closing the process handles does not end the installer. The file is let go once the
        // process exists, so the hold covers the whole time from check to start.
        release(application);
        return {true, {}, {}, 0, {}};
    }

    // The installer is the file to open and the switches its parameters: no shell
    // command is built, so no character of the path can become a command.
    Outcome startElevated(const QString &path, const QStringList &arguments) override {
        const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
        if (m_held.find(file) == m_held.end()) {
            return unverified();
        }
        // Holds the switches alone, since lpFile already names the program; start() has to put
        // both into one line.
        const std::wstring parameters = windowsCommandLine(arguments).toStdWString();
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        // Makes the call wait until the launch is complete, so the strings and the hold on the
        // file last through it.
        info.fMask = SEE_MASK_NOASYNC;
        info.lpVerb = L"runas";
        info.lpFile = file.c_str();
        info.lpParameters = parameters.c_str();
        info.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&info)) {
            const DWORD code = GetLastError();
            // A user who declines the prompt also ends up here; the file stays held and another
            // try is possible.
            return {false, QStringLiteral("start_failed"), systemMessage(code), qint64(code), {}};
        }
        release(file);
        return {true, {}, {}, 0, {}};
    }

private:
    static Outcome unverified() {
        return {false,
                QStringLiteral("untrusted"),
                QStringLiteral("The installer was not checked before its start"),
                0,
                {}};
    }

    // Closes the handle and removes its entry together, so the map holds no closed handle and the
    // destructor closes none twice. A path that is not held is ignored.
    void release(const std::wstring &file) {
        const auto it = m_held.find(file);
        if (it != m_held.end()) {
            CloseHandle(it->second);
            m_held.erase(it);
        }
    }

    // Checked installers, held open until they are started.
    std::map<std::wstring, HANDLE> m_held;
};

}  // namespace

std::unique_ptr<InstallerServices> InstallerServices::create() {
    return std::make_unique<WindowsInstallerServices>();
}

}  // namespace runner

// windows.h first: the other headers use its types. The blank line keeps it first.
#include <windows.h>

#include <sddl.h>

#include <QCryptographicHash>

#include <memory>
#include <vector>

#include "runner/plugins/deep_links/SingleInstance.h"

namespace runner {

namespace {

// The token user of a process's token, as a buffer holding a TOKEN_USER.
std::vector<BYTE> tokenUser(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    const bool ok =
        size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != FALSE;
    CloseHandle(token);
    return ok ? buffer : std::vector<BYTE>();
}

PSID sidOf(std::vector<BYTE> &user) {
    return user.empty() ? nullptr : reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid;
}

}  // namespace

// The security id names the account on this machine and in its domain alike.
QString windowsUserTag() {
    std::vector<BYTE> user = tokenUser(GetCurrentProcess());
    wchar_t *text = nullptr;
    if (PSID sid = sidOf(user); sid != nullptr && ConvertSidToStringSidW(sid, &text)) {
        const QString tag = QString::fromWCharArray(text);
        LocalFree(text);
        return tag;
    }
    const QString name = qEnvironmentVariable("USERNAME");
    return QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// The pipe's server process, by its id, must run under this process's account: a pipe of
// the same name made first by another account is not Tandiro's.
bool SingleInstance::serverRunsAsThisUser(qintptr socket, QString *why) {
    const HANDLE pipe = reinterpret_cast<HANDLE>(socket);
    ULONG serverId = 0;
    if (pipe == nullptr || pipe == INVALID_HANDLE_VALUE ||
        !GetNamedPipeServerProcessId(pipe, &serverId)) {
        *why = QStringLiteral("its process cannot be told");
        return false;
    }
    const HANDLE server = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverId);
    if (server == nullptr) {
        *why = QStringLiteral("its process cannot be opened");
        return false;
    }
    std::vector<BYTE> theirs = tokenUser(server);
    CloseHandle(server);
    std::vector<BYTE> ours = tokenUser(GetCurrentProcess());
    PSID theirSid = sidOf(theirs);
    PSID ourSid = sidOf(ours);
    if (theirSid == nullptr || ourSid == nullptr || !EqualSid(theirSid, ourSid)) {
        *why = QStringLiteral("it runs as another account");
        return false;
    }
    return true;
}

}  // namespace runner

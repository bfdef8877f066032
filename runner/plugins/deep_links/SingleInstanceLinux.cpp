#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include "runner/plugins/deep_links/SingleInstance.h"

namespace runner {

// The socket sits in the user's own runtime folder; the peer's credentials say, besides,
// which account the listening process runs as.
bool SingleInstance::serverRunsAsThisUser(QLocalSocket &socket, QString *why) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    const int descriptor = int(socket.socketDescriptor());
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        *why = QStringLiteral("its account cannot be told");
        return false;
    }
    if (peer.uid != ::getuid()) {
        *why = QStringLiteral("it runs as another account");
        return false;
    }
    return true;
}

}  // namespace runner

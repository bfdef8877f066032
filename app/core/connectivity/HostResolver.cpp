/*
 * Puts QHostInfo's asynchronous look-up behind the HostResolver interface, with Qt's look-up id
 * passed through for aborting.
 */
#include "core/connectivity/HostResolver.h"

#include <QHostInfo>
#include <QObject>

namespace {

class SystemHostResolver final : public HostResolver {
public:
    int lookupHost(const QString &name, std::function<void(const QHostInfo &)> done) override {
        // With m_context as receiver, done runs in that object's thread, which needs a running
        // event loop.
        return QHostInfo::lookupHost(
            name, &m_context, [done = std::move(done)](const QHostInfo &info) { done(info); });
    }

    void abortHostLookup(int id) override { QHostInfo::abortHostLookup(id); }

private:
    QObject m_context;  // answers arriving after the resolver died go nowhere
};

}  // namespace

std::unique_ptr<HostResolver> HostResolver::makeSystem() {
    return std::make_unique<SystemHostResolver>();
}

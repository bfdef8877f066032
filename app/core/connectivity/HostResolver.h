#pragma once

#include <QString>

#include <functional>
#include <memory>

class QHostInfo;

// Asynchronous name look-ups, behind an interface so that tests can answer them
// themselves, late or never.
class HostResolver {
public:
    virtual ~HostResolver() = default;

    // Starts looking up name and returns at once; done runs once on the UI thread
    // with the answer, unless the look-up is aborted first. Returns an id for abort.
    virtual int lookupHost(const QString &name, std::function<void(const QHostInfo &)> done) = 0;
    // Gives up a look-up; its answer is never delivered. Unknown ids are ignored.
    virtual void abortHostLookup(int id) = 0;

    // The system's resolver. Answers due after the returned object died are dropped.
    static std::unique_ptr<HostResolver> makeSystem();
};

#include "settings/WebContentModule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QLoggingCategory>

#include <unistd.h>

#include "engine/LogCategory.h"
#include "engine/ModulePath.h"

TANDIRO_LOGGING_CATEGORY(lcWebModule, "tandiro.settings.web")

namespace {

// The browser engine refuses to start as root with its sandbox on, and ends the process
// when it does; it runs there only when the user turned the sandbox off himself.
bool engineCanStart() {
#ifdef Q_OS_UNIX
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qCInfo(lcWebModule) << "running as root: web pages open in the browser";
        return false;
    }
#endif
    return true;
}

WebContentFactory loadFactory() {
    if (!QCoreApplication::instance() || !engineCanStart()) {
        return nullptr;
    }
    const QString place = engine::modulePath(QStringLiteral("tandiro_web"));
    if (place.isEmpty()) {
        return nullptr;
    }
    QLibrary library(place);
    // Never unloaded: its views run its code until the process ends.
    if (const auto entry =
            reinterpret_cast<WebContentFactory>(library.resolve(webContentEntryName))) {
        return entry;
    }
    qCInfo(lcWebModule) << "no web module:" << library.errorString();
    return nullptr;
}

}  // namespace

namespace WebContentModule {

WebContent *create(QWidget *parent, WebContent::Hooks hooks) {
    static const WebContentFactory factory = loadFactory();
    return factory ? factory(parent, std::move(hooks)) : nullptr;
}

}  // namespace WebContentModule

// Stands in for the application library: records the arguments it was given and
// answers one channel, so the engine's loading and messaging can be checked.
#include <QLabel>

#include "engine/AppEntry.h"
#include "engine/Engine.h"
#include "engine/EngineView.h"
#include "engine/MethodChannel.h"

extern "C" Q_DECL_EXPORT int tandiro_app_main(engine::Engine *engine) {
    if (qEnvironmentVariableIsSet("TEST_APP_FAIL")) {
        return 3;
    }
    auto *label = new QLabel(QStringLiteral("test app"));
    label->setObjectName(QStringLiteral("testAppRoot"));
    label->setProperty("args", engine->arguments());
    engine->view()->setContent(label);
    engine::MethodChannel(engine->messenger(), QStringLiteral("test/app"),
                          engine::BinaryMessenger::Side::App)
        .setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
            result.success(engine::Json{{"echo", call.method.toStdString()}});
        });
    return 0;
}

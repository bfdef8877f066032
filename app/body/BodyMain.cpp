// The entry point of the app's body: the first library (app/entry) calls it once the
// splash's picture has painted and this library is loaded. Of the command-line arguments
// only the debug switches mean anything: the component gallery's, the receipt route's
// (ReceiptDebugSend) and the label route's (LabelDebugSend).
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>

#include "billview/receipt/ReceiptDebugSend.h"
#include "boot/StartupSequence.h"
#include "core/base/AppPaths.h"
#include "core/theme/AppFonts.h"
#include "engine/Engine.h"
#include "engine/EngineView.h"
#include "engine/LogCategory.h"
#include "entry/BodyEntry.h"
#include "labels/LabelDebugSend.h"

TANDIRO_LOGGING_CATEGORY(lcApp, "tandiro.app")

extern "C" Q_DECL_EXPORT int tandiro_app_body(engine::Engine *engine) {
    StartupHost host;
    host.messenger = engine->messenger();
    host.assetsDirectory = engine->assetsDirectory();
    host.window = engine->window();
    host.arguments = engine->arguments();
    QPointer<engine::EngineView> view = engine->view();
    host.setContent = [view](QWidget *root) {
        if (view) {
            view->setContent(root);
        } else {
            delete root;
        }
    };

    const bool labelRoute = LabelDebugSend::wanted(host.arguments);
    if (labelRoute || ReceiptDebugSend::wanted(host.arguments)) {
        // Printer work without screens: the receipt or the label goes out and the process
        // ends.
        if (!host.assetsDirectory.isEmpty()) {
            AppPaths::setAssetsDirectory(host.assetsDirectory);
        }
        AppFonts::loadFaces(AppPaths::asset(QStringLiteral("assets/fonts")));
        const auto finished = [](int code, const QString &report) {
            std::fprintf(code == 0 ? stdout : stderr, "Tandiro: %s\n",
                         report.toLocal8Bit().constData());
            std::fflush(code == 0 ? stdout : stderr);
            QTimer::singleShot(0, QCoreApplication::instance(),
                               [code] { QCoreApplication::exit(code); });
        };
        if (labelRoute) {
            LabelDebugSend::run(host.arguments, finished);
        } else {
            ReceiptDebugSend::run(host.arguments, finished);
        }
        return 0;
    }

    // Lives as long as the process, like everything it starts.
    auto *startup = new StartupSequence(std::move(host), QCoreApplication::instance());
    QObject::connect(startup, &StartupSequence::finished, startup, [startup](bool ok) {
        if (ok) {
            qCDebug(lcApp) << "application started";
            return;
        }
        // Without its root screen the window would stay blank for good.
        std::fprintf(stderr, "Tandiro: start-up stopped at %s: %s\n",
                     startup->failedStep().toLocal8Bit().constData(),
                     startup->error().toLocal8Bit().constData());
        std::fflush(stderr);
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
    });
    startup->run();
    return 0;
}

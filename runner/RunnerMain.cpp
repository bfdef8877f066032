#include "runner/RunnerMain.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/EngineProject.h"
#include "runner/EngineHostWindow.h"
#include "runner/platform/PlatformHost.h"
#include "runner/plugins/deep_links/DeepLinksPlugin.h"
#include "runner/plugins/deep_links/LaunchCommandLine.h"
#include "runner/plugins/deep_links/LinkSchemes.h"
#include "runner/plugins/deep_links/SingleInstance.h"
#include "runner/plugins/system_tray/SystemTrayPlugin.h"

Q_DECLARE_LOGGING_CATEGORY(lcWindow)

namespace runner {

namespace {

void fail(const QString &why) {
    std::fprintf(stderr, "Tandiro: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Qt aborts when it cannot reach a display; we end with exit code 1 instead.
void fatalToExitCode(QtMsgType type, const QMessageLogContext &, const QString &message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) {
        fail(QStringLiteral("the main window cannot be created"));
        std::_Exit(1);
    }
}

// SIGTERM, SIGINT and their Windows counterparts take the same road as the tray's
// "Exit", so the application shuts down in order when the session ends or a test asks.
void quitInOrder(EngineHostWindow *window) {
    SystemTrayPlugin *tray = window->plugins().tray;
    if (tray && tray->clickMenuItem(QStringLiteral("exit_app"))) {
        // Give the application's own exit a moment before ending it ourselves.
        QTimer::singleShot(5000, qApp, []() { QCoreApplication::exit(0); });
        return;
    }
    QCoreApplication::exit(0);
}

// A later launch brings the window back and hands its links to the application.
void takeLaterLaunches(SingleInstance *instance, EngineHostWindow *window) {
    QObject::connect(instance, &SingleInstance::linksHandedOver, window,
                     [window](const QStringList &links) {
                         window->showNormal();
                         window->raise();
                         window->activateWindow();
                         if (DeepLinksPlugin *deepLinks = window->plugins().deepLinks) {
                             deepLinks->deliver(links);
                         }
                     });
    QObject::connect(instance, &SingleInstance::badHandOver, window, [window](const QString &why) {
        if (DeepLinksPlugin *deepLinks = window->plugins().deepLinks) {
            deepLinks->reportError(why);
        }
    });
}

}  // namespace

int RunnerMain(int argc, char **argv) {
    const QString assetsPath = QStringLiteral("data/assets");
    const std::unique_ptr<PlatformHost> host = PlatformHost::create();
    host->prepareProcess(assetsPath);

    // A launch for a link gives Qt the program name alone: the link is data for the
    // application, never options for Qt.
    QStringList given;
    for (int i = 1; i < argc; ++i) {
        given << QString::fromLocal8Bit(argv[i]);
    }
    const std::optional<QString> line = systemCommandLine();
    const LaunchSplit launch = line ? splitWindowsCommandLine(*line, linkSchemes())
                                    : splitLaunchArguments(given, linkSchemes());
    int qtArgc = launch.forLink ? std::min(argc, 1) : argc;

    const QtMessageHandler previous = qInstallMessageHandler(fatalToExitCode);
    // The web module, loaded later, draws through a context shared with the window's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, argv);
    qInstallMessageHandler(previous);
    QCoreApplication::setApplicationName(QStringLiteral("Tandiro"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tandiro"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QApplication::setQuitOnLastWindowClosed(false);
    host->startServiceConnections();

    engine::EngineProject project;
    project.assetsPath = assetsPath;
    project.icuDataPath = QStringLiteral("data/icudtl.dat");
    project.appLibraryPath = QStringLiteral("data/libapp.so");
    QStringList arguments;
    if (launch.forLink) {
        if (launch.link) {
            arguments << *launch.link;
        } else {
            qCWarning(lcWindow) << "started for a link that is not one of Tandiro's; it is ignored";
        }
    } else {
        arguments = QCoreApplication::arguments();
        if (!arguments.isEmpty()) {
            arguments.removeFirst();
        }
    }
    project.entrypointArgs = arguments;

    SingleInstance instance(SingleInstance::defaultLocation());
    QString handOverError;
    switch (instance.start(DeepLinksPlugin::linksIn(arguments), &handOverError)) {
        case SingleInstance::Role::Primary:
            break;
        case SingleInstance::Role::HandedOver:
            qCInfo(lcWindow) << "Tandiro is already running; this launch was handed over to it";
            host->finishProcess();
            return 0;
        case SingleInstance::Role::Failed:
            fail(handOverError);
            host->finishProcess();
            return 1;
    }

    auto window = std::make_unique<EngineHostWindow>(
        project, QCoreApplication::applicationDirPath(), host.get());
    QString error;
    if (!window->open(QStringLiteral("Tandiro"), QPoint(10, 10), QSize(1280, 720), &error)) {
        fail(error);
        return 1;
    }
    window->setQuitWhenClosed(true);
    host->routeQuitRequests(window.get(), [target = window.get()]() { quitInOrder(target); });
    takeLaterLaunches(&instance, window.get());

    const int code = QApplication::exec();
    window.reset();
    host->finishProcess();
    return code;
}

}  // namespace runner

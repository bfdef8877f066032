// The application library's entry point: the engine calls it once the native
// plugins are registered.
#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include "core/AppPaths.h"
#include "core/NativeChannels.h"
#include "core/PrefStore.h"
#include "core/ProviderContainer.h"
#include "core/widgets/ScreenNotices.h"
#include "engine/AppEntry.h"
#include "engine/Engine.h"
#include "engine/EngineView.h"

Q_LOGGING_CATEGORY(lcApp, "tandiro.app")

extern "C" Q_DECL_EXPORT int tandiro_app_main(engine::Engine *engine) {
    AppPaths::setAssetsDirectory(engine->assetsDirectory());
    NativeChannels::setMessenger(engine->messenger());
    PrefStore::init();
    appContainer();
    installNoticePresenter();

    auto *root = new QWidget();
    root->setObjectName(QStringLiteral("appRoot"));
    auto *layout = new QVBoxLayout(root);
    auto *title = new QLabel(QStringLiteral("Tandiro"), root);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    engine->view()->setContent(root);
    qCDebug(lcApp) << "application started";
    return 0;
}

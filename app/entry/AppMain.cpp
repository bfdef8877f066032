// The application library's entry point: the engine calls it once the native plugins are
// registered. It puts the splash's picture into the view, drawn in the shipped face, and
// leaves the rest of the app to its body (BodyLoader): the first frame waits for nothing
// but QtWidgets and the host's font preparation.
#include "engine/AppEntry.h"
#include "engine/Engine.h"
#include "engine/EngineView.h"
#include "entry/BodyLoader.h"
#include "entry/SplashFaces.h"
#include "splash/SplashLook.h"

extern "C" Q_DECL_EXPORT int tandiro_app_main(engine::Engine *engine) {
    useSplashFace();
    // Made, given its style sheets and polished while the host's font preparation still
    // runs: nothing of this measures text.
    auto *look = new SplashLook(engine->view());
    engine->view()->setContent(look);
    // The picture's text is measured once the window shows, and needs the faces known.
    registerSplashFaces(engine->assetsDirectory(), engine->awaitPreparedFaces());
    (new BodyLoader(engine))->start(look);
    return 0;
}

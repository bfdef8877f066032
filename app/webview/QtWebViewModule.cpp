// The embedded web view on Qt WebEngine, in a module of its own: the engine's libraries
// load with the first web page, not with the application.
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <unistd.h>

namespace {

void prepareEngine() {
    static const bool prepared = [] {
        // The engine's sandbox refuses to start for root; a root session runs without it.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        }
        return true;
    }();
    Q_UNUSED(prepared)
}

}  // namespace

// A web view loading url, or null when the engine cannot run here. The view keeps
// "address" (what it was asked to load) and, once loaded, "loadOk" and "pageTitle".
extern "C" __attribute__((visibility("default"))) QWidget *tandiro_web_view(QWidget *parent,
                                                                            const QString &url) {
    prepareEngine();
    auto *view = new QWebEngineView(parent);
    view->setProperty("address", url);
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view](bool ok) {
        view->setProperty("loadOk", ok);
        view->setProperty("pageTitle", view->title());
    });
    view->load(QUrl(url));
    return view;
}

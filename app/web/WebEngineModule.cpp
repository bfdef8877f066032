// The web module: an embedded view on Qt WebEngine, loaded by the app when the first web
// page opens.
#include <QOpenGLContext>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "web/WebContent.h"

namespace {

bool isWebAddress(const QUrl &url) {
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

// Follows web links only: a page cannot lead the view to local files or other schemes.
class WebOnlyPage final : public QWebEnginePage {
public:
    WebOnlyPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override {
        return isWebAddress(url) || url.toString() == QLatin1String("about:blank");
    }
};

// Off the record: nothing a page stores reaches the disk. One for every view, kept until
// the process ends, so it never goes before a page made with it.
QWebEngineProfile *sharedProfile() {
    static QWebEngineProfile *const profile = new QWebEngineProfile();
    return profile;
}

class EngineWebContent final : public QWebEngineView, public WebContent {
public:
    EngineWebContent(QWidget *parent, Hooks hooks) : QWebEngineView(parent) {
        setPage(new WebOnlyPage(sharedProfile(), this));
        if (hooks.progress) {
            connect(this, &QWebEngineView::loadProgress, this, hooks.progress);
        }
        if (hooks.finished) {
            connect(this, &QWebEngineView::loadFinished, this, hooks.finished);
        }
        if (hooks.titleChanged) {
            connect(this, &QWebEngineView::titleChanged, this, hooks.titleChanged);
        }
    }
    QWidget *widget() override { return this; }
    void load(const QUrl &address) override {
        if (isWebAddress(address)) {
            QWebEngineView::load(address);
        }
    }
    QString title() const override { return QWebEngineView::title(); }
    bool canGoBack() const override { return history()->canGoBack(); }
    void goBack() override { back(); }
};

}  // namespace

extern "C" Q_DECL_EXPORT WebContent *tandiro_web_content(QWidget *parent, WebContent::Hooks hooks) {
    // The engine draws through a context shared with the application's, which exists only
    // when the application asked for it before it started; without one the engine would
    // crash, so there is no view and the page offers the browser.
    if (QOpenGLContext::globalShareContext() == nullptr) {
        return nullptr;
    }
    return new EngineWebContent(parent, std::move(hooks));
}

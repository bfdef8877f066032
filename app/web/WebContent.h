#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// One embedded web view. It lives in a module loaded when the first web page opens, so
// the web engine (and its own processes) stay out of the start-up.
class WebContent {
public:
    struct Hooks {
        std::function<void(int percent)> progress;
        // After each load: false when the page could not be reached or was refused.
        std::function<void(bool ok)> finished;
        std::function<void(const QString &title)> titleChanged;
    };

    virtual ~WebContent() = default;
    // The view, a child of the widget it was made for; deleting the view ends this object.
    virtual QWidget *widget() = 0;
    virtual void load(const QUrl &address) = 0;
    virtual QString title() const = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
};

// The module's one entry point.
using WebContentFactory = WebContent *(*)(QWidget *parent, WebContent::Hooks hooks);
inline constexpr const char *webContentEntryName = "tandiro_web_content";

#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

#include "core/async/Completion.h"
#include "ui/ModalOptions.h"
#include "ui/NavRoute.h"
#include "ui/NavigatorKey.h"

// The window's route stack: full-window pages, and modal routes (dialogs, sheets,
// overlays) above them. Only the top page and the modal routes above it are shown;
// pages below stay alive, hidden. Only the top route takes input. Every route hands
// its result to its opener once, whichever way it is removed (a pop with a value,
// any other removal with nothing), on a later turn of the event loop.
class QKeyEvent;

class Navigator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)
public:
    // Makes a route's widget; parent is where it will live, so it can already find
    // its route and navigator. The navigator takes ownership.
    using WidgetBuilder = std::function<QWidget *(QWidget *parent)>;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Makes this the navigator that key reaches.
    void setKey(NavigatorKey &key);

    // The nearest navigator holding context; the root navigator (navigatorKey) when
    // context is null or not inside one.
    static Navigator *of(const QWidget *context);
    // The outermost navigator holding context, with the same fallback.
    static Navigator *rootOf(const QWidget *context);
    // False once context belongs to a route that has been removed (its widgets may
    // live on until a later turn).
    static bool isMounted(const QWidget *context);

    NavRoute *pushPage(const QString &name, WidgetBuilder builder, Completion<QVariant> done = {});
    NavRoute *pushModal(const QString &name, const ModalOptions &options, WidgetBuilder builder,
                        Completion<QVariant> done = {});

    // Named routes; a name without a screen opens a placeholder page showing it.
    void setNamedRoutes(QHash<QString, WidgetBuilder> routes) { m_named = std::move(routes); }
    NavRoute *pushNamed(const QString &name, Completion<QVariant> done = {});

    // The bottom route is never popped.
    bool canPop() const { return m_routes.size() > 1; }
    // Removes the top route, handing it result; nothing when it cannot pop.
    void pop(const QVariant &result = {});
    // A back request to the top route: it may refuse. True when a route closed.
    bool maybePop();
    // Pops until predicate accepts the top route's name (a route without a name is
    // offered as ""), never past the bottom route.
    void popUntil(const std::function<bool(const QString &)> &predicate);
    // Removes route wherever it stands.
    void removeRoute(NavRoute *route, const QVariant &result = {});

    // The page route holding context when it is a window page: a page pushed above the
    // home shell or above another page, never the bottom route, the shell itself or a
    // first page such as the sign-in screen. Null otherwise.
    static NavRoute *windowPageOf(const QWidget *context);
    // The window page on top of the root navigator, or null.
    static NavRoute *topWindowPage();
    // What Escape, Alt+Left and the mouse's back button do: closes the top sheet, dialog
    // (when it may be dismissed) or window page, else steps back on the panel stack under
    // the shell. Never leaves the application. True when the request was this
    // navigator's to answer (even when a guard refused it).
    bool backRequest();

    QList<NavRoute *> routes() const { return {m_routes.begin(), m_routes.end()}; }
    NavRoute *topRoute() const { return m_routes.empty() ? nullptr : m_routes.back(); }
    int count() const { return int(m_routes.size()); }

Q_SIGNALS:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NavRoute *install(NavRoute *route, QWidget *layer, const WidgetBuilder &builder);
    void restack();
    void refreshBackdrops(bool force);
    int firstShownBelow(int index) const;
    bool isWindowPage(const NavRoute *route) const;
    void focusInto(NavRoute *route);

    std::vector<NavRoute *> m_routes;  // bottom first
    QHash<QString, WidgetBuilder> m_named;
    QPointer<NavRoute> m_top;
    QPointer<QWidget> m_watchedWindow;
};

// Whether event is one of the keys that ask to go back: Escape, Alt+Left, Back.
bool isBackKey(const QKeyEvent *event);

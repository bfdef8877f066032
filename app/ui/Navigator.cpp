#include "ui/Navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "components/FocusOnOpen.h"
#include "components/HeaderServices.h"
#include "components/PrimaryAction.h"
#include "components/ScrollBodies.h"
#include "components/WheelGuard.h"
#include "components/WindowOverlay.h"
#include "core/theme/ThemeNotifier.h"
#include "engine/LogCategory.h"
#include "ui/Blur.h"
#include "ui/ModalLayer.h"
#include "ui/ScreenRegistry.h"
#include "ui/ShownTexts.h"

TANDIRO_LOGGING_CATEGORY(lcNavigator, "tandiro.navigator")

namespace {

// The mouse's back button, wherever it is pressed in a window of the app: the nearest
// navigator answers it, else the ones around it. Widgets that take every button (the
// tappable boxes) never see it.
class BackButtonFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress) {
            return webPageKey(watched, static_cast<QKeyEvent *>(event));
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick) {
            return false;
        }
        if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton) {
            return false;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget == nullptr) {
            return false;
        }
        if (type == QEvent::MouseButtonRelease) {
            for (QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
                if (auto *navigator = qobject_cast<Navigator *>(w)) {
                    if (navigator->backRequest()) {
                        break;
                    }
                }
            }
        }
        return true;
    }

private:
    // A web page takes every key it is given; the back keys still leave it.
    static bool webPageKey(QObject *watched, QKeyEvent *event) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget == nullptr || !isBackKey(event)) {
            return false;
        }
        bool inWebPage = false;
        for (QWidget *w = widget; w != nullptr && !inWebPage; w = w->parentWidget()) {
            inWebPage = w->inherits("QWebEngineView");
        }
        if (!inWebPage) {
            return false;
        }
        for (QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
            if (auto *navigator = qobject_cast<Navigator *>(w);
                navigator != nullptr && navigator->backRequest()) {
                return true;
            }
        }
        return false;
    }
};

void installBackButtonFilter() {
    static QPointer<BackButtonFilter> filter;
    if (!filter && qApp != nullptr) {
        filter = new BackButtonFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

}  // namespace

bool isBackKey(const QKeyEvent *event) {
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Back) {
        return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    }
    return key == Qt::Key_Left && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

Navigator::Navigator(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
    installBackButtonFilter();
    WheelGuard::install();
    ScrollBodies::install();
    ShownTexts::install();
    // Parts that read the theme as they paint draw again in the new one.
    ThemeNotifier::follow(this, [this] { update(); });
    // A form rebuilt under the focus (the code field after "Send OTP") gives it back to
    // the top route's first field, so what the user types next is not lost.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == nullptr) {
            QTimer::singleShot(0, this, [this] {
                NavRoute *top = topRoute();
                QWidget *win = window();
                if (top != nullptr && !top->holdsPanels() && win != nullptr &&
                    QApplication::focusWidget() == nullptr && QApplication::activeWindow() == win) {
                    focusInto(top);
                }
            });
        }
    });
}

Navigator::~Navigator() {
    // The widget's own teardown below closes the window and moves the focus: the focus
    // follower must not run on a navigator that is half gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Openers of routes still open learn that they went away without a value.
    for (NavRoute *route : m_routes) {
        route->m_active = false;
        route->m_result.complete();
    }
    m_routes.clear();
}

void Navigator::setKey(NavigatorKey &key) {
    key.m_navigator = this;
}

Navigator *Navigator::of(const QWidget *context) {
    for (const QWidget *w = context; w != nullptr; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w))) {
            return navigator;
        }
    }
    return navigatorKey.currentState();
}

Navigator *Navigator::rootOf(const QWidget *context) {
    Navigator *outermost = nullptr;
    for (const QWidget *w = context; w != nullptr; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w))) {
            outermost = navigator;
        }
    }
    return outermost != nullptr ? outermost : navigatorKey.currentState();
}

bool Navigator::isMounted(const QWidget *context) {
    if (context == nullptr) {
        return false;
    }
    for (const QWidget *w = context; w->parentWidget() != nullptr; w = w->parentWidget()) {
        auto *navigator = qobject_cast<Navigator *>(w->parentWidget());
        if (navigator == nullptr) {
            continue;
        }
        const bool held = std::any_of(navigator->m_routes.begin(), navigator->m_routes.end(),
                                      [w](const NavRoute *route) { return route->layer() == w; });
        if (!held) {
            return false;
        }
    }
    return true;
}

NavRoute *Navigator::pushPage(const QString &name, WidgetBuilder builder,
                              Completion<QVariant> done) {
    auto *route = new NavRoute(this, name, NavRoute::Kind::Page, std::move(done));
    auto *layer = new QWidget(this);
    layer->setObjectName(QStringLiteral("pageLayer"));
    layer->setAutoFillBackground(true);  // a page hides what lies below it
    auto *layout = new QVBoxLayout(layer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return install(route, layer, builder);
}

NavRoute *Navigator::pushModal(const QString &name, const ModalOptions &options,
                               WidgetBuilder builder, Completion<QVariant> done) {
    auto *route = new NavRoute(this, name, NavRoute::Kind::Modal, std::move(done));
    auto *layer = new ModalLayer(options, this);
    layer->setObjectName(QStringLiteral("modalLayer"));
    layer->setRoute(route);
    return install(route, layer, builder);
}

NavRoute *Navigator::pushNamed(const QString &name, Completion<QVariant> done) {
    WidgetBuilder builder = m_named.value(name);
    if (!builder) {
        builder = [name](QWidget *) {
            return ScreenRegistry::missing(name, "Navigator::pushNamed");
        };
    }
    return pushPage(name, builder, std::move(done));
}

NavRoute *Navigator::install(NavRoute *route, QWidget *layer, const WidgetBuilder &builder) {
    route->m_layer = layer;
    layer->setGeometry(rect());
    // On the stack before its content is built, so the content can find its route.
    m_routes.push_back(route);
    QWidget *content = builder ? builder(layer) : nullptr;
    if (content == nullptr) {
        qCWarning(lcNavigator) << "route" << route->name() << "has no content; not opened";
        removeRoute(route);
        return nullptr;
    }
    route->m_content = content;
    if (auto *modal = qobject_cast<ModalLayer *>(layer)) {
        modal->setContent(content);
    } else {
        content->setParent(layer);
        layer->layout()->addWidget(content);
        content->show();
    }
    restack();
    Q_EMIT routesChanged();
    return route;
}

void Navigator::pop(const QVariant &result) {
    if (canPop()) {
        removeRoute(m_routes.back(), result);
    }
}

bool Navigator::maybePop() {
    if (!canPop()) {
        return false;
    }
    return m_routes.back()->maybeClose();
}

void Navigator::popUntil(const std::function<bool(const QString &)> &predicate) {
    while (canPop() && !predicate(m_routes.back()->name())) {
        removeRoute(m_routes.back());
    }
}

void Navigator::removeRoute(NavRoute *route, const QVariant &result) {
    auto it = std::find(m_routes.begin(), m_routes.end(), route);
    if (it == m_routes.end()) {
        return;
    }
    route->m_active = false;
    m_routes.erase(it);
    if (m_top == route) {
        m_top = nullptr;
    }
    if (QWidget *layer = route->layer()) {
        layer->hide();
        layer->deleteLater();
    }
    restack();
    Q_EMIT route->removed();
    route->m_result.complete(result);
    route->deleteLater();
    Q_EMIT routesChanged();
}

bool Navigator::isWindowPage(const NavRoute *route) const {
    if (route == nullptr || route->kind() != NavRoute::Kind::Page || route->holdsPanels()) {
        return false;
    }
    const auto it = std::find(m_routes.begin(), m_routes.end(), route);
    if (it == m_routes.end()) {
        return false;
    }
    // Above the shell, or above a page that is not the bottom route.
    const auto index = std::distance(m_routes.begin(), it);
    for (qsizetype i = 0; i < index; ++i) {
        const NavRoute *below = m_routes[size_t(i)];
        if (below->kind() == NavRoute::Kind::Page && (i > 0 || below->holdsPanels())) {
            return true;
        }
    }
    return false;
}

NavRoute *Navigator::windowPageOf(const QWidget *context) {
    NavRoute *route = NavRoute::of(context);
    Navigator *navigator = route != nullptr ? route->navigator() : nullptr;
    return navigator != nullptr && navigator->isWindowPage(route) ? route : nullptr;
}

NavRoute *Navigator::topWindowPage() {
    Navigator *root = navigatorKey.currentState();
    if (root == nullptr) {
        return nullptr;
    }
    NavRoute *top = root->topRoute();
    return root->isWindowPage(top) ? top : nullptr;
}

bool Navigator::backRequest() {
    // A drop-down list or a suggestion panel lies above every route: it closes first.
    if (QWidget *w = window(); w != nullptr) {
        const QList<WindowOverlay *> open = WindowOverlay::openOn(w);
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            if ((*it)->isDismissible() && (*it)->isVisible()) {
                (*it)->close();
                return true;
            }
        }
    }
    NavRoute *top = topRoute();
    if (top == nullptr) {
        return false;
    }
    if (top->isModal()) {
        auto *modal = qobject_cast<ModalLayer *>(top->layer());
        if (modal == nullptr || modal->options().barrierDismissible) {
            top->maybeClose();
        }
        return true;
    }
    if (isWindowPage(top)) {
        top->maybeClose();
        return true;
    }
    if (top->holdsPanels()) {
        return HeaderServices::stepBackOnPanels();
    }
    return false;
}

void Navigator::keyPressEvent(QKeyEvent *event) {
    if (isBackKey(event) && backRequest()) {
        event->accept();
        return;
    }
    // Enter that the focused field left alone runs its form's primary action.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Without a focused widget, the top route's own form.
    QWidget *focus = window()->focusWidget();
    if (focus == nullptr || !isAncestorOf(focus)) {
        focus = topRoute() != nullptr ? topRoute()->layer() : nullptr;
    }
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        PrimaryAction::activateFrom(focus)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Navigator::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // With no widget focused, keys go to the window itself.
    QWidget *top = window();
    if (top != this && top != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
}

bool Navigator::eventFilter(QObject *watched, QEvent *event) {
    // A key the window itself gets: nothing has the focus, or the focus lies outside the
    // navigator, or every widget on the way left the key alone.
    if (watched == m_watchedWindow && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isBackKey(key) && backRequest()) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Navigator::focusInto(NavRoute *route) {
    QWidget *layer = route->layer();
    QWidget *content = route->content();
    if (layer == nullptr || !layer->isVisible()) {
        return;
    }
    const QWidget *focus = QApplication::focusWidget();
    if (focus != nullptr && focus != layer && focus != content && layer->isAncestorOf(focus)) {
        return;
    }
    if (content != nullptr && content->isVisible()) {
        FocusOnOpen::enter(content);
    }
    if (!FocusOnOpen::holdsFocus(layer)) {
        layer->setFocus();
    }
}

int Navigator::firstShownBelow(int index) const {
    // Everything from the highest page at or below index up is drawn; a page
    // covers what lies under it.
    for (int i = index; i >= 0; --i) {
        if (m_routes[i]->kind() == NavRoute::Kind::Page) {
            return i;
        }
    }
    return 0;
}

void Navigator::restack() {
    NavRoute *top = topRoute();
    if (m_top != top && m_top && m_top->isActive()) {
        // Remember where the user was, for when the route is on top again.
        QWidget *focus = QApplication::focusWidget();
        if (focus != nullptr && m_top->layer() != nullptr && m_top->layer()->isAncestorOf(focus)) {
            m_top->m_savedFocus = focus;
        }
    }
    // Backdrops are taken while the routes below still look as they do.
    refreshBackdrops(false);

    const int n = count();
    const int firstShown = n > 0 ? firstShownBelow(n - 1) : 0;
    for (int i = 0; i < n; ++i) {
        QWidget *layer = m_routes[i]->layer();
        if (layer == nullptr) {
            continue;
        }
        layer->setEnabled(i == n - 1);
        layer->setVisible(i >= firstShown);
        layer->raise();
    }
    if (top != nullptr && m_top != top && top->layer() != nullptr) {
        if (top->m_savedFocus) {
            // On the next turn: the route may come back on top because what lay over it
            // went with a widget being destroyed, the saved field among them.
            QTimer::singleShot(0, top, [route = QPointer<NavRoute>(top)] {
                if (route && route->m_savedFocus) {
                    route->m_savedFocus->setFocus();
                }
            });
        } else {
            // A route that opens takes the keyboard, so Escape and a scanner work at once;
            // fields its content builds on the next turn can still take it then.
            focusInto(top);
            QTimer::singleShot(0, top, [this, route = QPointer<NavRoute>(top)] {
                if (route && route == topRoute()) {
                    focusInto(route);
                }
            });
        }
    }
    m_top = top;
}

void Navigator::refreshBackdrops(bool force) {
    for (int i = 0; i < count(); ++i) {
        auto *modal = qobject_cast<ModalLayer *>(m_routes[i]->layer());
        if (modal == nullptr || modal->options().backdropBlurSigma <= 0 ||
            (modal->hasBackdrop() && !force) || size().isEmpty()) {
            continue;
        }
        const qreal dpr = devicePixelRatioF();
        QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            for (int j = firstShownBelow(i - 1); j >= 0 && j < i; ++j) {
                if (QWidget *below = m_routes[j]->layer()) {
                    below->render(&painter, below->pos());
                }
            }
        }
        // Blurred at half size: a quarter of the work, and the blur hides the difference.
        const QImage half =
            image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        modal->setBackdrop(Blur::gaussian(half, modal->options().backdropBlurSigma * dpr / 2));
    }
}

void Navigator::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    for (NavRoute *route : m_routes) {
        if (QWidget *layer = route->layer()) {
            layer->setGeometry(rect());
        }
    }
    refreshBackdrops(true);
}

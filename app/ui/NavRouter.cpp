/*
 * Sends each request to one of two stacks: the panel stack held in the app container, or the
 * navigator found from context. The panel branches of push, pop and popUntil ignore context, so it
 * may be null there. pushAdaptive() always uses the panel provider and lets the window's width
 * choose between a panel page and the master pane.
 */
#include "ui/NavRouter.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

#include "core/container/ProviderContainer.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"

// The category is defined in Navigator.cpp, so both log under one name.
Q_DECLARE_LOGGING_CATEGORY(lcNavigator)

void NavRouter::push(bool useNavigator, const QString &name, QWidget *screen, QWidget *context,
                     Completion<QVariant> done) {
    if (!useNavigator) {
        appContainer().read(panelNavProvider)->push(name, screen, std::move(done));
        return;
    }
    Navigator *navigator = Navigator::of(context);
    // A refused push still deletes the screen it was given and completes done, so the caller is
    // not left waiting.
    if (navigator == nullptr || screen == nullptr) {
        qCWarning(lcNavigator) << "no navigator to open" << name;
        delete screen;
        PendingResult(std::move(done)).complete();
        return;
    }
    // If the screen is destroyed before the builder runs, the builder returns null and the
    // navigator drops the route.
    QPointer<QWidget> page(screen);
    navigator->pushPage(
        name, [page](QWidget *) { return page.data(); }, std::move(done));
}

void NavRouter::pop(QWidget *context, bool useNavigator, const QVariant &result) {
    if (!useNavigator) {
        appContainer().read(panelNavProvider)->pop(result);
        return;
    }
    if (Navigator *navigator = Navigator::of(context)) {
        navigator->pop(result);
    }
}

void NavRouter::popUntil(QWidget *context, bool useNavigator,
                         const std::function<bool(const QString &)> &predicate) {
    if (!useNavigator) {
        appContainer().read(panelNavProvider)->popUntil([&predicate](const PanelPage &page) {
            return predicate(page.name);
        });
        return;
    }
    if (Navigator *navigator = Navigator::of(context)) {
        navigator->popUntil(predicate);
    }
}

void NavRouter::pushAdaptive(QWidget *context, QWidget *screen, Completion<void> done) {
    auto *panel = appContainer().read(panelNavProvider);
    if (Responsive::isMobile(context)) {
        panel->push(QStringLiteral("InvoiceIntroScreen"), screen,
                    [done = std::move(done)](const QVariant &) { done(); });
        return;
    }
    panel->pushToMaster(screen);
    // Queued, so done runs from the event loop after pushAdaptive() has returned, not inside the
    // call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done)] { done(); }, Qt::QueuedConnection);
}

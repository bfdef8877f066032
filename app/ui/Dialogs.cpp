/*
 * Opens modal routes on a Navigator: a blocking loading box, and sheets or dialogs around a widget
 * of the caller. That widget is watched through a QPointer: animated() wraps it once the route
 * builds its page, and orDrop() deletes it if no route came about. It is used up either way, so a
 * caller must not touch it after a null result.
 */
#include "ui/Dialogs.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/container/AppGlobals.h"
#include "core/theme/Curves.h"
#include "ui/AdaptiveSheet.h"
#include "ui/AnimatedSheet.h"
#include "ui/Navigator.h"
#include "ui/PellumoMark.h"

namespace {

constexpr int loadingBoxSize = 70;
constexpr int loadingMarkSize = 30;

// The 70 by 70 box of the loading dialog.
class LoadingBox final : public QWidget {
public:
    explicit LoadingBox(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("loadingBox"));
        setFixedSize(loadingBoxSize, loadingBoxSize);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->addWidget(new PellumoMark(loadingMarkSize, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appIsDark ? QColor(Qt::black) : QColor(0xFF, 0xFF, 0xFF));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

// Builds an AnimatedSheet around a child handed over by the caller.
Navigator::WidgetBuilder animated(QWidget *child, Qt::Alignment anchor, int durationMs,
                                  qreal (*curve)(qreal)) {
    // The builder may run later than this function. If the child has been destroyed by then, the
    // QPointer yields null rather than a dangling pointer.
    QPointer<QWidget> owned(child);
    return [owned, anchor, durationMs, curve](QWidget *parent) -> QWidget * {
        return new AnimatedSheet(owned.data(), anchor, durationMs, curve, parent);
    };
}

// Passes the route through unchanged. If the child is already gone, the guard holds null and the
// delete does nothing.
NavRoute *orDrop(NavRoute *route, const QPointer<QWidget> &child) {
    if (route == nullptr) {
        delete child.data();  // never shown: nobody else owns it
    }
    return route;
}

}  // namespace

// Without a navigator or a route the handle comes back with nothing attached, so callers can pass
// it to hideLoading() without checking.
LoadingHandle showLoading(QWidget *context) {
    LoadingHandle handle;
    Navigator *navigator = Navigator::rootOf(context);
    if (navigator == nullptr) {
        return handle;
    }
    ModalOptions options;
    options.placement = ModalOptions::Placement::Centre;
    options.barrierDismissible = false;
    options.fullWidth = false;
    NavRoute *route = navigator->pushModal(QString(), options,
                                           [](QWidget *parent) { return new LoadingBox(parent); });
    if (route != nullptr) {
        // barrierDismissible only deals with clicks outside the box; this guard is what refuses
        // back requests.
        route->setBackGuard([] { return false; });
        handle.attach(route);
    }
    return handle;
}

void hideLoading(const LoadingHandle &handle) {
    handle.close();
}

NavRoute *childbottomsheet(QWidget *context, QWidget *child, Completion<QVariant> done) {
    // Taken before the child is handed on, so that orDrop() can still tell afterwards whether it
    // is alive.
    const QPointer<QWidget> guard(child);
    return orDrop(
        Util::showAdaptiveSheet(
            context, animated(child, Qt::AlignBottom | Qt::AlignHCenter, 1200, Curves::elasticOut),
            std::move(done)),
        guard);
}

NavRoute *childPopup(QWidget *context, QWidget *child, bool asSheet, Completion<QVariant> done) {
    const QPointer<QWidget> guard(child);
    ModalOptions options;
    options.barrierDismissible = false;
    if (asSheet) {
        Navigator *navigator = Navigator::of(context);
        if (navigator == nullptr) {
            // No route will ever report a result here, so done is completed at once, and a waiting
            // caller is not left hanging.
            PendingResult(std::move(done)).complete();
            return orDrop(nullptr, guard);
        }
        options.placement = ModalOptions::Placement::Bottom;
        return orDrop(navigator->pushModal(QString(), options,
                                           animated(child, Qt::AlignBottom | Qt::AlignHCenter, 1200,
                                                    Curves::elasticOut),
                                           std::move(done)),
                      guard);
    }
    // The dialog goes to the root navigator, while the sheet above uses the one found from
    // context.
    Navigator *navigator = Navigator::rootOf(context);
    if (navigator == nullptr) {
        PendingResult(std::move(done)).complete();
        return orDrop(nullptr, guard);
    }
    options.placement = ModalOptions::Placement::Centre;
    options.margin = 24;
    options.maxWidth = 420;
    options.fullWidth = false;
    return orDrop(navigator->pushModal(QString(), options,
                                       animated(child, Qt::AlignCenter, 500, Curves::easeOutBack),
                                       std::move(done)),
                  guard);
}

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

#include "core/async/Completion.h"
#include "core/async/PendingResult.h"

class Navigator;
class QWidget;

// One entry of a navigator's stack: a full-window page, or a modal route (dialog,
// sheet, overlay) drawn above the routes below it. Made and owned by its navigator.
class NavRoute final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavRoute)
public:
    enum class Kind { Page, Modal };

    QString name() const { return m_name; }
    Kind kind() const { return m_kind; }
    bool isModal() const { return m_kind == Kind::Modal; }
    // On its navigator's stack; false from the moment it is removed.
    bool isActive() const { return m_active; }
    bool isCurrent() const;
    Navigator *navigator() const;

    // What the route shows: the page, or the dialog's or sheet's content.
    QWidget *content() const { return m_content.data(); }
    // The widget filling the navigator for this route.
    QWidget *layer() const { return m_layer.data(); }

    // Decides back requests (Navigator::maybePop, a barrier tap, Escape, a drag):
    // answer false to refuse. Without a guard every back request is allowed.
    void setBackGuard(std::function<bool()> guard) { m_guard = std::move(guard); }
    bool allowsBack() const { return !m_guard || m_guard(); }

    // The route that draws the panel stack (the home shell): its back requests step back
    // on the panels, and pages pushed above it are window pages.
    void setHoldsPanels(bool holds) { m_holdsPanels = holds; }
    bool holdsPanels() const { return m_holdsPanels; }

    // Removes the route wherever it stands and hands result to whoever opened it.
    void close(const QVariant &result = {});
    // A back request: closes with nothing unless the guard refuses. True when closed.
    bool maybeClose();

    // The route whose widgets hold widget, or null.
    static NavRoute *of(const QWidget *widget);

Q_SIGNALS:
    // Emitted once, when the route leaves the stack.
    void removed();

private:
    friend class Navigator;
    NavRoute(Navigator *navigator, QString name, Kind kind, Completion<QVariant> done);

    QPointer<Navigator> m_navigator;
    QString m_name;
    Kind m_kind;
    QPointer<QWidget> m_layer;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_savedFocus;
    std::function<bool()> m_guard;
    PendingResult m_result;
    bool m_active = true;
    bool m_holdsPanels = false;
};

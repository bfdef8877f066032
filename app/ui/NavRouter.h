#pragma once

#include <QString>
#include <QVariant>

#include <functional>

#include "core/async/Completion.h"

class QWidget;

// Opens and closes screens either on the window navigator (a full-window page above
// everything) or on the desktop panel stack, as the caller chooses. Most callers use
// the panel stack; media pages pass a flag of their own.
class NavRouter final {
public:
    // Takes ownership of screen. On the navigator holding context (the root one when
    // none does) the page's route is named name; on the panel stack the 600 ms push
    // debounce applies. done gets the page's result.
    static void push(bool useNavigator, const QString &name, QWidget *screen,
                     QWidget *context = nullptr, Completion<QVariant> done = {});
    // Nothing when the navigator has nothing to pop.
    static void pop(QWidget *context, bool useNavigator, const QVariant &result = {});
    // Pops until predicate accepts a page name ("" for a route without one).
    static void popUntil(QWidget *context, bool useNavigator,
                         const std::function<bool(const QString &)> &predicate);
    // The business intro screen: on a narrow window a panel page
    // "InvoiceIntroScreen" (done when it is popped), else the master pane's module
    // page (done at once).
    static void pushAdaptive(QWidget *context, QWidget *screen, Completion<void> done = {});
};

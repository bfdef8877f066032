#pragma once

#include <QObject>

#include <functional>

#include "core/async/Completion.h"

namespace common {

// What the settings state shows; the widgets layer fills it in (CommonProviderScreens).
// Without it nothing is shown, and the no-internet sheet counts as closed at once.
struct Screens {
    // Retry runs on every tap while the sheet is up, so it is a handler and not a
    // completion.
    using RetryHandler = std::function<void()>;

    // Opens the blocking loading dialog and returns what closes exactly that one.
    std::function<std::function<void()>(QObject *context)> showLoading;
    // Takes the point-of-sale settings page off the panel stack.
    std::function<void(QObject *context)> closeSettingsPage;
    // Closes the sheet the support form sits in.
    std::function<void(QObject *context)> closeSupportForm;
    // Opens the no-internet sheet with Retry wired to retry; it stays open while a
    // retry runs. closed must run once when the sheet has gone, whoever closed it.
    // Returns what closes the sheet, or nothing when it could not be shown.
    std::function<std::function<void()>(QObject *context, RetryHandler retry, Completion<> closed)>
        openNoInternetSheet;
};

}  // namespace common

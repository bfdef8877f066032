/*
 * Ties the expense book to the application by registering a factory for its dashboard screen and
 * giving the book's shared state a way to show a loading dialog.
 */
#include "expenses/screens/ExpensesScreens.h"

#include <QWidget>

#include "core/container/ProviderContainer.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/ExpensesDashboard.h"
#include "ui/Dialogs.h"
#include "ui/ScreenRegistry.h"

namespace ExpensesScreens {

void registerExpensesScreens() {
    ScreenRegistry::add<ScreenKey::ExpensesDashboard>(
        [](const ScreenKey::ExpensesDashboard &) { return new ExpensesDashboard(); });
    ExpensesProvider::Screens screens;
    // Gives back the function that hides the dialog; for a context that is no widget it is empty
    // and must not be called.
    screens.showLoading = [](QObject *context) -> std::function<void()> {
        auto *widget = qobject_cast<QWidget *>(context);
        if (!widget) {
            return {};
        }
        const LoadingHandle handle = showLoading(widget);
        return [handle] { hideLoading(handle); };
    };
    appContainer().read(expensesProvider)->setScreens(std::move(screens));
}

}  // namespace ExpensesScreens

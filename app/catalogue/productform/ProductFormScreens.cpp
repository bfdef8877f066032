/*
 * Ties the product form and the batch entry page to the screen registry and opens the form, empty
 * or for a stored stock row. Registration only hands over builders that turn a route key into a
 * widget. Opening by stock id first loads a stock page through the state behind
 * addBusinesProvider, then looks the row up there and passes it to the route. The command line
 * path waits for the boot navigation and ends in the same open function.
 */
#include "catalogue/productform/ProductFormScreens.h"

#include <QPointer>
#include <QStringList>

#include "catalogue/productform/AddBatchPage.h"
#include "catalogue/productform/ServiceAdd.h"
#include "core/async/OneShotSignal.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppRoutes.h"
#include "ui/NavigatorKey.h"
#include "ui/ScreenRegistry.h"

namespace ProductFormScreens {

void registerProductFormScreens() {
    ScreenRegistry::add<ScreenKey::ServiceAdd>([](const ScreenKey::ServiceAdd &key) -> QWidget * {
        std::optional<StockListDatum> row;
        if (key.product) {
            row = *key.product;
        }
        return new ServiceAdd(row, key.business);
    });
    ScreenRegistry::add<ScreenKey::AddBatchPage>(
        [](const ScreenKey::AddBatchPage &key) -> QWidget * {
            if (!key.stockItem) {
                return new AddBatchPage();
            }
            return new AddBatchPage(AddBatchPage::rowsForStockItem(*key.stockItem), key.stockItem);
        });
}

QWidget *open(QWidget *context, long long stockId) {
    // A refused form loads no stock first: the route opens the no-rights page at once.
    if (stockId <= 0 || !ScreenRegistry::allows(ScreenKey::ServiceAdd{})) {
        AppRoutes::gotoServiceAdd(context);
        return nullptr;
    }
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    const QPointer<QWidget> target(context);
    // The form opens from the callback, so the caller gets null here too. The flag is not looked
    // at: without a row for the id, the form opens as for a new product.
    state->getStock_list(
        false, QStringLiteral("1"), QString(), context, [target, state, stockId](bool) {
            // The page behind context may be destroyed while the stock loads; the QPointer is then
            // null.
            if (!target) {
                return;
            }
            const StockRow row = state->displayedRowWithStockId(stockId);
            AppRoutes::gotoServiceAdd(target, row ? QVariant::fromValue(row) : QVariant());
        });
    return nullptr;
}

void openFromCommandLine(const QStringList &arguments) {
    const QString flag = QLatin1String(commandLineSwitch());
    for (const QString &argument : arguments) {
        if (argument != flag && !argument.startsWith(flag + QLatin1Char('='))) {
            continue;
        }
        // "--product-form=42" gives 42. Without "=" or with no number after it the id is 0, which
        // open treats as a new product.
        const long long stockId = argument.section(QLatin1Char('='), 1).toLongLong();
        bootNavigationComplete().whenComplete(nullptr, [stockId] {
            if (QWidget *context = navigatorKey.currentContext()) {
                open(context, stockId);
            }
        });
        return;
    }
}

}  // namespace ProductFormScreens

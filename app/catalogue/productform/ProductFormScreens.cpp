#include "catalogue/productform/ProductFormScreens.h"

#include <QPointer>
#include <QStringList>

#include "catalogue/productform/ServiceAdd.h"
#include "core/async/OneShotSignal.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppRouteScreens.h"
#include "ui/AppRoutes.h"
#include "ui/NavigatorKey.h"

namespace ProductFormScreens {

void install() {
    AppRoutes::screens().serviceAdd = [](const QVariant &stockRow) -> QWidget * {
        std::optional<StockListDatum> row;
        if (stockRow.canConvert<StockRow>()) {
            if (const StockRow shared = stockRow.value<StockRow>()) {
                row = *shared;
            }
        }
        return new ServiceAdd(row);
    };
}

QWidget *open(QWidget *context, long long stockId) {
    if (stockId <= 0) {
        AppRoutes::gotoServiceAdd(context);
        return nullptr;
    }
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    const QPointer<QWidget> target(context);
    state->getStock_list(
        false, QStringLiteral("1"), QString(), context, [target, state, stockId](bool) {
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

#include "catalogue/productform/ProductSave.h"

#include <QLoggingCategory>
#include <QPointer>

#include "catalogue/productform/ServiceAdd.h"
#include "core/container/ProviderContainer.h"
#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Util.h"

TANDIRO_LOGGING_CATEGORY(lcProductSaveFlow, "tandiro.productform.save")

namespace ProductSave {

namespace {

AddBusinesProvider *saveState() {
    return appContainer().read(addBusinesProvider);
}

// Closes the page the form is on and nothing else: its page of the panel stack when it
// sits in one (the route holding the stack is the home screen), else its own route.
void closeOwnPage(ServiceAdd *form) {
    PanelNavigationProvider *panels = appContainer().read(panelNavProvider);
    const QList<PanelPage> stack = panels->stack();
    for (const QWidget *widget = form; widget != nullptr; widget = widget->parentWidget()) {
        for (qsizetype i = stack.size() - 1; i >= 0; --i) {
            if (stack.at(i).screen != widget) {
                continue;
            }
            // Only the top page is the one shown; a covered one is left where it is.
            if (i == stack.size() - 1) {
                panels->pop();
            }
            return;
        }
    }
    // A full page of its own; a route that only holds the form among other things stays.
    if (NavRoute *route = NavRoute::of(form); route != nullptr && route->content() == form) {
        route->close();
    }
}

// The answer of a save that went through: the form empties, its page closes and the
// stock list is loaded again with the new row.
void afterSaved(ServiceAdd *form, const business::StockAddResult &result) {
    AddBusinesProvider *state = saveState();
    const QString businessId = form->businessId();
    form->_clearAllControllers();
    form->_resetFormState();
    state->setPackagingVariants({});
    state->setImeiSerials({});
    state->setBatches({});
    state->setProductThumbnail(std::nullopt);
    state->setProductImages({});
    if (result.row && result.row->productId) {
        form->setSelectedProductId(QString::number(*result.row->productId));
    }
    if (form->isVisible()) {
        closeOwnPage(form);
    }
    state->getStock_list(false, QStringLiteral("1"), businessId);
}

}  // namespace

productsave::SaveInputs inputsOf(const ServiceAdd *form) {
    AddBusinesProvider *state = saveState();
    productsave::SaveInputs in;
    in.draft = form->draft();
    in.levels = state->packagingVariants();
    in.batches = state->batches();
    in.serials = state->imeiSerials();
    in.stockTracked = form->isStockTracked();
    in.foodTypeAllowed = form->_isFoodTypeAllowed();
    if (form->storedRow()) {
        in.storedQty = form->storedRow()->qty_on_hand;
    }
    return in;
}

void submit(ServiceAdd *form) {
    if (form->saveInProgress()) {
        return;
    }
    form->setSaveInProgress(true);
    const QPointer<ServiceAdd> self(form);
    appContainer()
        .read(commonProvider)
        ->callApiWithInternetCheck<bool>(
            form, [](Completion<bool> online) { online(true); },
            Completion<std::optional<bool>>(form, [self](const std::optional<bool> &online) {
                if (!self) {
                    return;
                }
                if (!online) {
                    self->setSaveInProgress(false);
                    return;
                }
                _validateAndSubmit(self);
            }));
}

void _validateAndSubmit(ServiceAdd *form) {
    if (!form->validateFields()) {
        form->setSaveInProgress(false);
        return;
    }
    const productsave::SaveInputs in = inputsOf(form);
    if (const std::optional<QString> failure = productsave::firstFailure(in)) {
        Util::showSnackBar(form, *failure);
        form->setSaveInProgress(false);
        return;
    }
    AddBusinesProvider *state = saveState();
    const rules::Json map = productsave::fieldMap(in);
    qCDebug(lcProductSaveFlow) << "saving product, edit:" << in.draft.isEdit;
    const QPointer<ServiceAdd> self(form);
    state->StockAdd(form, in.draft.isEdit, map, state->productThumbnail(), state->productImages(),
                    [self](const business::StockAddResult &result) {
                        if (!self) {
                            return;
                        }
                        self->setSaveInProgress(false);
                        if (result.saved) {
                            afterSaved(self, result);
                        }
                    });
}

}  // namespace ProductSave

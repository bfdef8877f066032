/*
 * Ties the dues screens to the ways they are opened: factories in the screen registry, and two
 * functions that show a screen in an adaptive sheet.
 */
#include "dues/screens/DuesScreens.h"

#include "dues/screens/PayRecovery.h"
#include "dues/screens/PaymentCollection.h"
#include "dues/screens/RecoveryDashboard.h"
#include "ui/AdaptiveSheet.h"
#include "ui/ScreenRegistry.h"

namespace DuesScreens {

// Must run before openPayRecovery(), which makes its sheet through the registry.
void registerDuesScreens() {
    ScreenRegistry::add<ScreenKey::PaymentCollection>(
        [](const ScreenKey::PaymentCollection &) { return makePaymentCollection(); });
    ScreenRegistry::add<ScreenKey::RecoveryDashboard>(
        [](const ScreenKey::RecoveryDashboard &key) { return new RecoveryDashboard(key.party); });
    ScreenRegistry::add<ScreenKey::PayRecovery>(
        [](const ScreenKey::PayRecovery &key) { return new PayRecovery(key); });
}

QWidget *makePaymentCollection() {
    return new PaymentCollection();
}

NavRoute *openPaymentCollection(QWidget *context, Completion<> closed) {
    Util::AdaptiveSheetOptions options;
    options.maxDialogWidth = 560;
    // The result the sheet closes with is dropped; the opener learns only that the page has gone.
    return Util::showAdaptiveSheet(
        context, [](QWidget *parent) { return new PaymentCollection(parent); },
        [closed](const QVariant &) { closed(); }, options);
}

NavRoute *openPayRecovery(QWidget *context, const ScreenKey::PayRecovery &request) {
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    return Util::showAdaptiveSheet(
        context,
        [request](QWidget *parent) {
            // The registry's factory builds the screen without a parent, so the sheet's parent is
            // set afterwards.
            QWidget *sheet = ScreenRegistry::make(request, "dues collect");
            sheet->setParent(parent);
            return sheet;
        },
        {}, options);
}

}  // namespace DuesScreens

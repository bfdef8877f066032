#include "dues/screens/DuesScreens.h"

#include "dues/screens/PaymentCollection.h"
#include "ui/AdaptiveSheet.h"
#include "ui/ScreenRegistry.h"

namespace DuesScreens {

void registerDuesScreens() {
    ScreenRegistry::add<ScreenKey::PaymentCollection>(
        [](const ScreenKey::PaymentCollection &) { return makePaymentCollection(); });
}

QWidget *makePaymentCollection() {
    return new PaymentCollection();
}

NavRoute *openPaymentCollection(QWidget *context, Completion<> closed) {
    Util::AdaptiveSheetOptions options;
    options.maxDialogWidth = 560;
    return Util::showAdaptiveSheet(
        context, [](QWidget *parent) { return new PaymentCollection(parent); },
        [closed](const QVariant &) { closed(); }, options);
}

}  // namespace DuesScreens

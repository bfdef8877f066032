/*
 * Registers builders for the settings list and the barcode sticker screen, so that other code can
 * open either from its key's values without including its class; neither builder passes a parent.
 */
#include "labels/screens/LabelScreens.h"

#include "labels/screens/GenerateBarcode.h"
#include "labels/screens/LabelPrinterListScreen.h"
#include "ui/ScreenRegistry.h"

void LabelScreens::registerLabelScreens() {
    ScreenRegistry::add<ScreenKey::LabelPrinterListScreen>(
        [](const ScreenKey::LabelPrinterListScreen &key) -> QWidget * {
            return new LabelPrinterListScreen(key.businessId, key.resolve);
        });
    ScreenRegistry::add<ScreenKey::GenerateBarcode>(
        [](const ScreenKey::GenerateBarcode &key) -> QWidget * {
            return new GenerateBarcode(key.business);
        });
}

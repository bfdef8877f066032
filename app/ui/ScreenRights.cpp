/*
 * Decides whether a screen may open on this device. A screen's name or key is first turned into a
 * ScreenRight, through the table or through an overload for keys whose fields change the answer,
 * and allows then weighs that right against the device's type and its loaded permissions. Names
 * the table does not list count as point-of-sale screens. The rights themselves are fixed; what
 * varies between calls is the preference and the provider state that allows reads.
 */
#include "ui/ScreenRights.h"

#include <QHash>

#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefUtils.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "state/PosRestriction.h"

namespace {

// With each field at its default, allows passes the owner test and returns true at the
// point-of-sale test, before it reads a provider.
ScreenRight openScreen() {
    return {};
}

// Without arguments the list is empty, which asks for the module and no particular sub-module.
ScreenRight posScreen(QStringList subModules = {}) {
    return {true, std::move(subModules)};
}

// pointOfSale can stay false here because allows settles ownerOnly first.
ScreenRight ownerScreen() {
    return {false, {}, true};
}

// Point-of-sale sub-module ids as the dashboard's quick actions and the More menu use
// them. A screen several modules open inside their own (pickers, the bill view) needs
// the module alone.
const QHash<QString, ScreenRight> &rightsTable() {
    // Built once, on the first call. The names must match the name constants of the keys letter
    // for letter: a key whose name is not found here gets the point-of-sale default of ofName,
    // even if it was meant to be open. For the four keys with an overload of their own, the entry
    // counts only when the screen is asked for by name, as makeNamed does.
    static const QHash<QString, ScreenRight> table{
        {QStringLiteral("LoginScreen"), openScreen()},
        {QStringLiteral("QrScreen"), openScreen()},
        {QStringLiteral("BottomBar"), openScreen()},
        {QStringLiteral("WebViewPage"), openScreen()},
        // The dashboard confines itself to what the rights leave.
        {QStringLiteral("NewInvoiceDashboard"), openScreen()},
        {QStringLiteral("NewInvoiceTab"), posScreen({"10", "16"})},
        {QStringLiteral("InvoiceIntroScreen"), openScreen()},
        {QStringLiteral("BusinessUnderReview"), openScreen()},
        {QStringLiteral("InvoiceRegistrer"), openScreen()},
        {QStringLiteral("InvoiceCreateBill"), posScreen({"10", "16"})},
        {QStringLiteral("SaleReturnCreateBill"), posScreen({"17"})},
        {QStringLiteral("PurchaseInvoiceCreateBill"), posScreen({"18"})},
        // A debit note moves stock and payables: its own sub-module, like the purchase.
        {QStringLiteral("PurchaseReturnCreateBill"), posScreen({"19"})},
        {QStringLiteral("PartyListScreen"), posScreen()},
        {QStringLiteral("BillInvoiceScreen"), posScreen()},
        {QStringLiteral("SettleAmount"), posScreen({"43"})},
        {QStringLiteral("InvoiceProductList"), posScreen()},
        {QStringLiteral("ServiceAdd"), posScreen({"8", "13"})},
        {QStringLiteral("PeekBottomSheet"), posScreen({"8", "13"})},
        {QStringLiteral("AddBatchPage"), posScreen({"8", "13"})},
        {QStringLiteral("GenerateBarcode"), posScreen({"14"})},
        {QStringLiteral("UnitList"), posScreen({"9"})},
        {QStringLiteral("StockAudit"), posScreen()},
        {QStringLiteral("ServiceCategory"), posScreen({"8", "13"})},
        {QStringLiteral("CameraCapture"), openScreen()},
        {QStringLiteral("PictureView"), openScreen()},
        {QStringLiteral("Gallery"), openScreen()},
        {QStringLiteral("RestroTable"), posScreen({"5"})},
        {QStringLiteral("KitchenDisplayScreen"), posScreen({"6"})},
        {QStringLiteral("RestroTableAdd"), posScreen({"34"})},
        {QStringLiteral("FoodCategoryAdd"), posScreen({"36"})},
        {QStringLiteral("LabelPrinterListScreen"), posScreen({"21"})},
        {QStringLiteral("ReportPage"), posScreen({"37", "38", "39"})},
        {QStringLiteral("ExportDownloadManager"), posScreen({"37", "38", "39"})},
        {QStringLiteral("PdfViewerScreen"), openScreen()},
        {QStringLiteral("RecoveryDashboard"), posScreen({"15"})},
        {QStringLiteral("PayRecovery"), posScreen()},
        {QStringLiteral("ExpensesDashboard"), posScreen({"32"})},
        {QStringLiteral("PaymentCollection"), posScreen({"20"})},
        {QStringLiteral("SettingScreen"), openScreen()},
        {QStringLiteral("ProfileTab"), openScreen()},
        {QStringLiteral("BusinessInfo"), openScreen()},
        {QStringLiteral("BusinessOffers"), openScreen()},
        {QStringLiteral("BusinessAwardRecognition"), openScreen()},
        {QStringLiteral("BusinessAddoffer"), openScreen()},
        {QStringLiteral("BusinessCreate"), openScreen()},
        // Screens without a key: named routes and the pages a module opens of its own.
        {QStringLiteral("Splashsreen"), openScreen()},
        {QStringLiteral("ComponentGallery"), openScreen()},
        {QStringLiteral("ManageStorageScreen"), openScreen()},
        {QStringLiteral("NewInvoiceListing"), openScreen()},
        {QStringLiteral("PosMoreScreen"), posScreen()},
        {QStringLiteral("PrinterSettingsScreen"), posScreen({"21"})},
        {QStringLiteral("CommonSetting"), posScreen({"41"})},
        {QStringLiteral("InvoiceSetup"), posScreen({"33"})},
        {QStringLiteral("LinkedDevices"), ownerScreen()},
    };
    return table;
}

}  // namespace

namespace screenrights {

std::optional<ScreenRight> forName(const QString &name) {
    const auto &table = rightsTable();
    const auto it = table.constFind(name);
    // Returns a copy of the entry. nullopt means not listed, which differs from a listed open
    // screen, whose right is present with its fields at their defaults.
    return it == table.constEnd() ? std::nullopt : std::optional<ScreenRight>(*it);
}

ScreenRight ofName(const QString &name) {
    // The fallback is the stricter side: a forgotten screen asks for the module instead of opening
    // for everyone.
    return forName(name).value_or(posScreen());
}

// Being an exact match, this overload is chosen over the template in the header, so
// ScreenRegistry::make comes here and not to the table.
ScreenRight of(const ScreenKey::PartyListScreen &key) {
    // Picking is tested first, so a picker that also shows contacts still needs the module alone.
    // Other screens open it in the middle of their own work.
    if (key.isPicker) {
        return posScreen();
    }
    // The list itself: with the contacts it is where parties are made, else the ledger.
    return posScreen({key.showContacts ? QStringLiteral("12") : QStringLiteral("15")});
}

// Only mode counts. StockEdit asks for "8" and GenerateBarcode for "14", while the default
// StockAdd leaves the switch and needs just the module.
ScreenRight of(const ScreenKey::InvoiceProductList &key) {
    switch (key.mode) {
        case ScreenKey::InvoiceProductList::Mode::StockEdit:
            return posScreen({QStringLiteral("8")});
        case ScreenKey::InvoiceProductList::Mode::GenerateBarcode:
            return posScreen({QStringLiteral("14")});
        case ScreenKey::InvoiceProductList::Mode::StockAdd:
            break;
    }
    // The item picker of the bill editors.
    return posScreen();
}

// Narrower than the table, where any of "37", "38" and "39" will do for the name ReportPage. With
// the key, a SaleReport asks for "38" alone and a PurchaseReport for "37" alone.
ScreenRight of(const ScreenKey::ReportPage &key) {
    switch (key.kind) {
        case ScreenKey::ReportPage::Kind::SaleReport:
            return posScreen({QStringLiteral("38")});
        case ScreenKey::ReportPage::Kind::PurchaseReport:
            return posScreen({QStringLiteral("37")});
        case ScreenKey::ReportPage::Kind::SaleReturnReport:
        case ScreenKey::ReportPage::Kind::PurchaseReturnReport:
            break;
    }
    // Both return reports share this sub-module.
    return posScreen({QStringLiteral("39")});
}

// pageName makes the choice: its default, BusinessAdd, gives an open screen, and BusinessEdit asks
// for "11".
ScreenRight of(const ScreenKey::InvoiceRegistrer &key) {
    // Editing the business is a right of its own; a new business is the owner's start.
    return key.pageName == PageName::BusinessEdit ? posScreen({QStringLiteral("11")})
                                                  : openScreen();
}

// The order of the tests matters. LinkedDevices has ownerOnly set and pointOfSale false, so with
// the point-of-sale test first it would open on staff devices as well. As it stands, a staff
// device gets false at the first test and any other device gets true.
bool allows(const ScreenRight &right) {
    // A device with no stored type counts as not staff.
    const bool staff = PrefUtils::getType().value_or(false);
    if (right.ownerOnly) {
        return !staff;
    }
    if (!right.pointOfSale) {
        return true;
    }
    // The providers are read on each call, so the answer holds for this moment only and should be
    // asked again at the next opening.
    ProviderContainer &container = appContainer();
    return posrestriction::mayOpen(*container.read(permissionProvider),
                                   *container.read(addBusinesProvider), staff, right.subModules);
}

}  // namespace screenrights

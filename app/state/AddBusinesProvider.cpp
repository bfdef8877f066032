/*
 * Joins the business groups into one object and resets their business-scoped state in one call.
 */
#include "state/AddBusinesProvider.h"

#include "state/LabelPrinterProvider.h"

// The groups receive this object while later bases are not yet constructed, so their constructors
// may keep the reference but must not call into a later group.
AddBusinesProvider::AddBusinesProvider()
    : BusinessServices(*this),
      BusinessListGroup(*this, *this),
      DashboardGroup(*this, *this),
      ListsGroup(*this, *this),
      RegistrationGroup(*this, *this),
      InvoiceSettingsGroup(*this, *this),
      ScannerGroup(*this, *this),
      BillListsGroup(*this, *this),
      PartiesGroup(*this, *this),
      ReportCallsGroup(*this, *this),
      ExportCallsGroup(*this, *this),
      CatalogueGroup(*this, *this),
      StockAuditGroup(*this, *this),
      StickerGroup(*this, *this),
      ProductSaveGroup(*this, *this),
      BillCartGroup(*this, *this),
      BillSaveGroup(*this, *this),
      BillEditGroup(*this, *this),
      ChangeNoticeGroup(*this, *this) {}

AddBusinesProvider::~AddBusinesProvider() = default;

// The scope moves on before any group is emptied, and listeners hear of it only after the last
// one.
void AddBusinesProvider::leaveBusinessScope(bool sessionEnded) {
    nextScope(sessionEnded);
    leaveDues();  // with the bill lists
    leaveDashboard();
    leaveParties();
    leaveCatalogue();  // the stock rows hold the cart
    leaveCart();
    leaveBillSave();
    leaveBillEdit();
    leaveReports();
    leaveExports();
    leaveInvoiceSettings();
    leaveStockAudit();
    leaveStickers();
    leaveRestaurant();
    ProviderContainer &container = appContainer();
    // Label settings that were never created have nothing to reset, so they are not read.
    if (container.exists(labelPrinterProvider)) {
        container.read(labelPrinterProvider)->leaveBusiness();
    }
    notify();
    Q_EMIT businessLeft();
}

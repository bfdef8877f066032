#include "state/AddBusinesProvider.h"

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

#pragma once

#include <QObject>

#include "core/container/ProviderContainer.h"
#include "state/business/BillCartGroup.h"
#include "state/business/BillEditGroup.h"
#include "state/business/BillListsGroup.h"
#include "state/business/BillSaveGroup.h"
#include "state/business/BusinessListGroup.h"
#include "state/business/BusinessServices.h"
#include "state/business/CatalogueGroup.h"
#include "state/business/ChangeNoticeGroup.h"
#include "state/business/DashboardGroup.h"
#include "state/business/ExportCallsGroup.h"
#include "state/business/InvoiceSettingsGroup.h"
#include "state/business/ListsGroup.h"
#include "state/business/PartiesGroup.h"
#include "state/business/ProductSaveGroup.h"
#include "state/business/RegistrationGroup.h"
#include "state/business/ReportCallsGroup.h"
#include "state/business/ScannerGroup.h"
#include "state/business/StickerGroup.h"
#include "state/business/StockAuditGroup.h"

// The one application-wide business state: the user's businesses and the current one,
// and beside them one group of state for each kind of business data the screens load,
// edit and save. Each group is a class of its own under state/business/ (its fields,
// its operations, its files); this object is all of them at once, so screens and the
// code outside the screen tree reach every operation on the one instance, under its
// own name. The groups share the services (changed(), the shared success flags, the
// screens) and reach each other through this object.
//
// Every server operation follows the Completion rule: done runs once, after the state
// was updated and changed() emitted, unless its context has gone. Where requests of
// one kind can overlap, only the reply to the latest one is applied.
class AddBusinesProvider final : public QObject,
                                 public business::BusinessServices,
                                 public business::BusinessListGroup,
                                 public business::DashboardGroup,
                                 public business::ListsGroup,
                                 public business::RegistrationGroup,
                                 public business::InvoiceSettingsGroup,
                                 public business::ScannerGroup,
                                 public business::BillListsGroup,
                                 public business::PartiesGroup,
                                 public business::ReportCallsGroup,
                                 public business::ExportCallsGroup,
                                 public business::CatalogueGroup,
                                 public business::StockAuditGroup,
                                 public business::StickerGroup,
                                 public business::ProductSaveGroup,
                                 public business::BillCartGroup,
                                 public business::BillSaveGroup,
                                 public business::BillEditGroup,
                                 public business::ChangeNoticeGroup {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddBusinesProvider)

public:
    AddBusinesProvider();
    // Defined in the .cpp: the groups' members are torn down in that one file instead of
    // in every file that uses the provider.
    ~AddBusinesProvider() override;

    // The one reset of a business switch and of a session end: every business-scoped state
    // here, in the restaurant state and in the label settings is emptied and its request
    // generation advanced, so that no reply of the business or session left changes or
    // opens anything. Notifies once; businessLeft() follows for the state objects above
    // this layer.
    void leaveBusinessScope(bool sessionEnded);

Q_SIGNALS:
    void changed();
    // After leaveBusinessScope.
    void businessLeft();
};

inline const Provider<AddBusinesProvider> addBusinesProvider{"addBusinesProvider"};

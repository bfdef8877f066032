#include "boot/AppScreens.h"

#include "billing/BillingScreens.h"
#include "billview/settle/SettleScreens.h"
#include "billview/view/BillInvoiceScreens.h"
#include "businessprofile/BusinessProfileScreens.h"
#include "catalogue/itemlist/widgets/ItemListScreens.h"
#include "catalogue/pickers/CataloguePagesScreens.h"
#include "catalogue/productform/ProductFormScreens.h"
#include "dashboard/DashboardScreens.h"
#include "dues/screens/DuesScreens.h"
#include "home/HomeRoutes.h"
#include "onboarding/OnboardingScreens.h"
#include "parties/PartyScreens.h"

void registerAppScreens() {
    registerHomeScreens();
    registerOnboardingScreens();
    registerDashboardScreens();
    registerBillingScreens();
    registerPartyScreens();
    BillInvoiceScreens::registerBillViewScreens();
    registerSettleScreens();
    ProductFormScreens::registerProductFormScreens();
    ItemListScreens::registerItemListScreens();
    registerCataloguePagesScreens();
    DuesScreens::registerDuesScreens();
    BusinessProfileScreens::registerBusinessProfileScreens();
}

/*
 * Calls the registration function of each listed screen module once, in a fixed order, so that the
 * modules are tied together in this one function. Elsewhere a screen can then be asked for by key,
 * as the "/profile" route in MyApp does with ScreenRegistry::make, without the asking code
 * including the module that builds it.
 */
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
#include "expenses/screens/ExpensesScreens.h"
#include "home/HomeRoutes.h"
#include "labels/screens/LabelScreens.h"
#include "media/camera/CameraScreens.h"
#include "media/gallery/screens/GalleryScreens.h"
#include "media/viewer/MediaScreens.h"
#include "onboarding/OnboardingScreens.h"
#include "parties/PartyScreens.h"
#include "reports/screens/ReportScreens.h"
#include "restaurant/admin/RestaurantAdminScreens.h"
#include "restaurant/floor/RestaurantScreens.h"
#include "settings/SettingsPages.h"

// The calls pass nothing and hand nothing back, so a module whose line is dropped goes unnoticed
// at this point and its screens are simply not registered. A new module needs both its include
// above and a call in this list, before any code asks for its screens.
void registerAppScreens() {
    registerHomeScreens();
    registerOnboardingScreens();
    registerMediaScreens();
    registerDashboardScreens();
    registerBillingScreens();
    registerPartyScreens();
    BillInvoiceScreens::registerBillViewScreens();
    registerSettleScreens();
    ProductFormScreens::registerProductFormScreens();
    ItemListScreens::registerItemListScreens();
    registerCataloguePagesScreens();
    DuesScreens::registerDuesScreens();
    LabelScreens::registerLabelScreens();
    RestaurantAdminScreens::registerRestaurantAdminScreens();
    ExpensesScreens::registerExpensesScreens();
    ReportScreens::registerReportScreens();
    registerRestaurantScreens();
    SettingsPages::registerSettingsScreens();
    BusinessProfileScreens::registerBusinessProfileScreens();
    registerGalleryScreens();
    registerCameraScreens();
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/base/GalleryType.h"
#include "core/base/MediaItem.h"
#include "core/base/PageName.h"
#include "core/base/PageType.h"
#include "models/DuePartyListModel.h"
#include "models/MyBusinessModel.h"
#include "models/PartyListModel.h"
#include "models/StockListModel.h"
#include "models/rules/JsonInstances.h"

class QAction;

// The keys of the screens one module opens and another builds. Each key is named after
// its screen and carries what the screen is opened with; the owner registers a factory
// for it with ScreenRegistry::add and openers ask with ScreenRegistry::make. A key is
// added here and to DeclaredScreenKeys below, which the registry lists for the census.

// A printer the label designer prints to: its name and a send of the bytes that answers
// whether they went out.
struct MoreLabelTarget {
    QString displayName;
    std::function<void(const QByteArray &bytes, Completion<bool> sent)> send;
};
using MoreLabelTargetResolver =
    std::function<void(bool forceAsk, Completion<std::optional<MoreLabelTarget>> done)>;

namespace ScreenKey {

// Home shell and sign-in.
struct LoginScreen {
    static constexpr char name[] = "LoginScreen";
    bool flag = false;  // false: back leaves the application
};
struct QrScreen {
    static constexpr char name[] = "QrScreen";
};
struct BottomBar {
    static constexpr char name[] = "BottomBar";
    bool isNewLogin = false;
};
struct WebViewPage {
    static constexpr char name[] = "WebViewPage";
    QString url;
    QString title;
};

// Point-of-sale home and onboarding.
struct NewInvoiceDashboard {
    static constexpr char name[] = "NewInvoiceDashboard";
    bool isRoot = true;
};
struct NewInvoiceTab {
    static constexpr char name[] = "NewInvoiceTab";
    bool showAppBar = false;
    bool companionBackButton = true;
};
struct InvoiceIntroScreen {
    static constexpr char name[] = "InvoiceIntroScreen";
    bool isRoot = false;  // all the module: no back button, a sign-out action instead
};
struct BusinessUnderReview {
    static constexpr char name[] = "BusinessUnderReview";
    MybusinessDatum business;
};
// The registration form of the point of sale; with a business it edits that business.
struct InvoiceRegistrer {
    static constexpr char name[] = "InvoiceRegistrer";
    std::optional<MybusinessDatum> business{};
    PageName pageName = PageName::BusinessAdd;
};

// Bill entry.
struct BillEditorArgs {
    bool isEdit = false;
    std::optional<QString> orderId{};  // the edited bill's id; none for a new bill
};
struct InvoiceCreateBill : BillEditorArgs {
    static constexpr char name[] = "InvoiceCreateBill";
};
struct SaleReturnCreateBill : BillEditorArgs {
    static constexpr char name[] = "SaleReturnCreateBill";
};
struct PurchaseInvoiceCreateBill : BillEditorArgs {
    static constexpr char name[] = "PurchaseInvoiceCreateBill";
};
struct PurchaseReturnCreateBill : BillEditorArgs {
    static constexpr char name[] = "PurchaseReturnCreateBill";
};
struct PartyListScreen {
    static constexpr char name[] = "PartyListScreen";
    bool isPicker = false;      // a tap returns the party
    bool showBack = false;      // the back button on wide layouts too
    bool doubleback = false;    // handed to the add form: its save ends the picking
    bool showContacts = false;  // a second tab with the contacts list
    // The chosen party in picking mode; without it the route closes with the party.
    std::function<void(const PartyListDatum &)> onSelect{};
};

// Bill view and settlement.
struct BillInvoiceScreen {
    static constexpr char name[] = "BillInvoiceScreen";
    QString billId;  // the bill's id as the bill load takes it
    std::optional<bool> isNewBill{};
    std::optional<bool> autoPrint{};
    bool isEdit = false;
    std::optional<QString> paymentMode{};
    std::optional<QString> paymentModeName{};
    std::optional<QString> receivedAmount{};
};
struct SettleAmount {
    static constexpr char name[] = "SettleAmount";
};

// Catalogue and stock.
struct InvoiceProductList {
    static constexpr char name[] = "InvoiceProductList";
    enum class Mode { StockAdd, StockEdit, GenerateBarcode };
    std::optional<MybusinessDatum> business{};
    std::optional<PageType> pageType{};
    Mode mode = Mode::StockAdd;
    bool backButton = false;
};
// The product form: a new product, or the given stock row, for the given business (none:
// the current one).
struct ServiceAdd {
    static constexpr char name[] = "ServiceAdd";
    StockRow product{};
    std::optional<MybusinessDatum> business{};
};
// The product form in its sheet.
struct PeekBottomSheet {
    static constexpr char name[] = "PeekBottomSheet";
    std::optional<MybusinessDatum> business{};
    StockRow product{};
};
// The batch entry page of a stored stock item; it closes with the updated StockRow.
struct AddBatchPage {
    static constexpr char name[] = "AddBatchPage";
    StockRow stockItem{};
};
// The barcode sticker screens for the items chosen in the item list's barcode mode.
struct GenerateBarcode {
    static constexpr char name[] = "GenerateBarcode";
    std::optional<MybusinessDatum> business{};
};
struct UnitList {
    static constexpr char name[] = "UnitList";
};
struct StockAudit {
    static constexpr char name[] = "StockAudit";
};
struct ServiceCategory {
    static constexpr char name[] = "ServiceCategory";
};

// Media.
// The camera of the picture picker in its photo-only form; it closes with the path of the
// photo as a JPEG at `quality`.
struct CameraCapture {
    static constexpr char name[] = "CameraCapture";
    int quality = 25;
};
struct PictureView {
    static constexpr char name[] = "PictureView";
    bool isViewOnly = true;
    QList<QAction *> actions;
    QStringList imageFiles;  // an empty text stands for an absent file
    QStringList imageUrls;
    QList<MediaItem> mediaItems{};  // when not empty, shown instead of the files and addresses
    std::optional<MediaSource> mediaSource{};
    bool default_close = false;
};
struct Gallery {
    static constexpr char name[] = "Gallery";
    GalleryType type = GalleryType::forChat;
    bool firstFlag = false;
    bool secondFlag = false;
    QStringList preselectedFiles;
    QString caption;
    bool defaultClose = false;
    PageName pageName = PageName::chat;
};

// Restaurant.
struct RestroTable {
    static constexpr char name[] = "RestroTable";
    std::optional<int> miniTab{};
};
struct KitchenDisplayScreen {
    static constexpr char name[] = "KitchenDisplayScreen";
};
struct RestroTableAdd {
    static constexpr char name[] = "RestroTableAdd";
};
struct FoodCategoryAdd {
    static constexpr char name[] = "FoodCategoryAdd";
};

// Labels.
struct LabelPrinterListScreen {
    static constexpr char name[] = "LabelPrinterListScreen";
    qint64 businessId = 0;
    MoreLabelTargetResolver resolve;
};

// Reports.
struct ReportPage {
    static constexpr char name[] = "ReportPage";
    enum class Kind { SaleReport, PurchaseReport, SaleReturnReport, PurchaseReturnReport };
    Kind kind = Kind::SaleReport;
};
// The export jobs of one bill type ("1" sale ... "4" purchase return).
struct ExportDownloadManager {
    static constexpr char name[] = "ExportDownloadManager";
    QString billType;
};
// A PDF held in memory, under a title.
struct PdfViewerScreen {
    static constexpr char name[] = "PdfViewerScreen";
    QByteArray bytes;
    QString title;
};

// Dues and expenses.
struct RecoveryDashboard {
    static constexpr char name[] = "RecoveryDashboard";
    DuePartyListDatum party;
};
struct PayRecovery {
    static constexpr char name[] = "PayRecovery";
    nlohmann::ordered_json bill;  // {id, order_id, balance_due_amount, ...} as the row holds them
    QString billTypes;
    QString partyId;
    bool refreshPartyPayments = true;
};
struct ExpensesDashboard {
    static constexpr char name[] = "ExpensesDashboard";
};
struct PaymentCollection {
    static constexpr char name[] = "PaymentCollection";
};

// Settings and business profile.
struct SettingScreen {
    static constexpr char name[] = "SettingScreen";
};
struct ProfileTab {
    static constexpr char name[] = "ProfileTab";
};
struct BusinessInfo {
    static constexpr char name[] = "BusinessInfo";
};
struct BusinessOffers {
    static constexpr char name[] = "BusinessOffers";
};
struct BusinessAwardRecognition {
    static constexpr char name[] = "BusinessAwardRecognition";
};
struct BusinessAddoffer {
    static constexpr char name[] = "BusinessAddoffer";
};
struct BusinessCreate {
    static constexpr char name[] = "BusinessCreate";
};

}  // namespace ScreenKey

template <class... Keys>
struct ScreenKeyList {
    template <class Key>
    static constexpr bool contains() {
        return (std::is_same_v<Key, Keys> || ...);
    }
    static QStringList names() { return {QString::fromLatin1(Keys::name)...}; }
};

// Every key an opener may ask for; ScreenRegistry::make refuses one not listed.
using DeclaredScreenKeys = ScreenKeyList<
    ScreenKey::LoginScreen, ScreenKey::QrScreen, ScreenKey::BottomBar, ScreenKey::WebViewPage,
    ScreenKey::NewInvoiceDashboard, ScreenKey::NewInvoiceTab, ScreenKey::InvoiceIntroScreen,
    ScreenKey::BusinessUnderReview, ScreenKey::InvoiceRegistrer, ScreenKey::InvoiceCreateBill,
    ScreenKey::SaleReturnCreateBill, ScreenKey::PurchaseInvoiceCreateBill,
    ScreenKey::PurchaseReturnCreateBill, ScreenKey::PartyListScreen, ScreenKey::BillInvoiceScreen,
    ScreenKey::SettleAmount, ScreenKey::InvoiceProductList, ScreenKey::ServiceAdd,
    ScreenKey::PeekBottomSheet, ScreenKey::AddBatchPage, ScreenKey::GenerateBarcode,
    ScreenKey::UnitList, ScreenKey::StockAudit, ScreenKey::ServiceCategory,
    ScreenKey::CameraCapture, ScreenKey::PictureView, ScreenKey::Gallery, ScreenKey::RestroTable,
    ScreenKey::KitchenDisplayScreen, ScreenKey::RestroTableAdd, ScreenKey::FoodCategoryAdd,
    ScreenKey::LabelPrinterListScreen, ScreenKey::ReportPage, ScreenKey::ExportDownloadManager,
    ScreenKey::PdfViewerScreen, ScreenKey::RecoveryDashboard, ScreenKey::PayRecovery,
    ScreenKey::ExpensesDashboard, ScreenKey::PaymentCollection, ScreenKey::SettingScreen,
    ScreenKey::ProfileTab, ScreenKey::BusinessInfo, ScreenKey::BusinessOffers,
    ScreenKey::BusinessAwardRecognition, ScreenKey::BusinessAddoffer, ScreenKey::BusinessCreate>;

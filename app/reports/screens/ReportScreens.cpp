/*
 * Ties the report screen keys to the pages that show them: each registered factory builds a new
 * page, without a parent, from the values its key carries.
 */
#include "reports/screens/ReportScreens.h"

#include "reports/screens/ExportDownloadManagerPage.h"
#include "reports/screens/PdfViewerScreen.h"
#include "reports/screens/ReportPage.h"
#include "ui/ScreenRegistry.h"

namespace ReportScreens {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// kind. Until it gets a case, such a kind falls through to the sale report, which SaleReport
// itself reaches by its break.
PageType reportPageTypeOf(ScreenKey::ReportPage::Kind kind) {
    switch (kind) {
        case ScreenKey::ReportPage::Kind::PurchaseReport:
            return PageType::PurchaseReport;
        case ScreenKey::ReportPage::Kind::SaleReturnReport:
            return PageType::SaleReturnReport;
        case ScreenKey::ReportPage::Kind::PurchaseReturnReport:
            return PageType::PurchaseReturnReport;
        case ScreenKey::ReportPage::Kind::SaleReport:
            break;
    }
    return PageType::SaleReport;
}

}  // namespace

void registerReportScreens() {
    ScreenRegistry::add<ScreenKey::ReportPage>([](const ScreenKey::ReportPage &key) -> QWidget * {
        return new ReportPage(reportPageTypeOf(key.kind));
    });
    ScreenRegistry::add<ScreenKey::ExportDownloadManager>(
        [](const ScreenKey::ExportDownloadManager &key) -> QWidget * {
            return new ExportDownloadManagerPage(key.billType);
        });
    ScreenRegistry::add<ScreenKey::PdfViewerScreen>(
        [](const ScreenKey::PdfViewerScreen &key) -> QWidget * {
            return new PdfViewerScreen(key.bytes, key.title);
        });
}

}  // namespace ReportScreens

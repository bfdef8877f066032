#pragma once

namespace ReportScreens {
// The report pages, under the More menu's report rows.
void registerReportScreens();
}  // namespace ReportScreens

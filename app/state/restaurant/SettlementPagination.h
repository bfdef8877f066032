#pragma once

// Where the paging of the bills pending settlement stands. One instance, kept by the
// restaurant state for the life of the process.
struct SettlementPagination {
    int currentPage = 0;  // the last page loaded; 0 before the first load
    int lastPage = 1;     // the page count the server reported
    bool isLoading = false;
    bool isLoadingMore = false;

    // The flags belong to the loads that are running, so they stay.
    void reset() {
        currentPage = 0;
        lastPage = 1;
    }
};

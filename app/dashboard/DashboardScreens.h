#pragma once

#include <functional>

class QWidget;
struct DuePartyListDatum;
struct InvoiceBill;
struct MybusinessDatum;

// The screens the dashboard opens that belong to other subsystems. Each factory makes a
// new screen without a parent; one left empty opens a placeholder page with its
// screen's name, as every destination not built yet does.
struct DashboardScreens {
    std::function<QWidget *(const DuePartyListDatum &)> recoveryDashboard;
    std::function<QWidget *(const InvoiceBill &)> billInvoiceScreen;  // an existing bill
    std::function<QWidget *()> allInvoicesScreen;
    std::function<QWidget *()> newInvoiceTab;  // tab 0, no header, companion back button
    std::function<QWidget *()> productList;    // catalogue management
    std::function<QWidget *()> partyList;      // list mode, back button, no contacts tab
    std::function<QWidget *()> expensesDashboard;
    std::function<QWidget *()> settleAmount;
    std::function<QWidget *()> posMoreScreen;
    std::function<QWidget *()> restroTable;  // no initial mini-tab, flag off
    std::function<QWidget *()> kitchenDisplay;
    std::function<QWidget *(const MybusinessDatum &)> businessUnderReview;
    std::function<QWidget *(bool isRoot)> invoiceIntroScreen;  // page type POS
};
DashboardScreens &dashboardScreens();

// Made by the factory, else a placeholder page named name.
QWidget *dashboardScreenOr(const std::function<QWidget *()> &make, const char *name);

// Makes the dashboard the home shell's root screen and the point-of-sale entry's
// dashboard, fills the entries of this library's own screens (all invoices, the new-sale
// host, the More menu and the destinations it has) and registers the host's pop action.
// Called once at start-up.
void registerDashboardScreens();

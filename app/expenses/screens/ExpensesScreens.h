#pragma once

// The screens of the income and expense book that other modules open.
namespace ExpensesScreens {

// Registers the Income-Expenses screen the dashboard's "expense" action opens, and fills in
// what the book's state shows (its loading dialog).
void registerExpensesScreens();

}  // namespace ExpensesScreens

#pragma once

#include <QStringList>

class QWidget;

// Registers the product form (AppRoutes::gotoServiceAdd, the product sheet) and the batch
// entry page of a stored stock item (the item list's "Add Item").
namespace ProductFormScreens {
void registerProductFormScreens();
// The form on the given navigator's stack: a new product, or the stock row with that id
// from the first stock page (for the command line: --product-form[=<stock id>]).
QWidget *open(QWidget *context, long long stockId = 0);
inline const char *commandLineSwitch() {
    return "--product-form";
}
// With the switch, opens the form once the first screen after the splash is up.
void openFromCommandLine(const QStringList &arguments);
}  // namespace ProductFormScreens

#pragma once

#include <QWidget>

#include "core/async/Completion.h"
#include "ui/ScreenKeys.h"

class NavRoute;

// The screens of dues and expenses that other modules open.
namespace DuesScreens {

// Registers the dues screens other modules open.
void registerDuesScreens();
// The payment accounts page on its own, for the panel stack.
QWidget *makePaymentCollection();
// The page in an adaptive sheet over context; closed runs once it has gone, however it
// was closed, so the opener can reload the accounts it shows.
NavRoute *openPaymentCollection(QWidget *context, Completion<> closed);
// The dues collection sheet for request, made through the registry, in an adaptive sheet
// without its close button (the sheet has its own).
NavRoute *openPayRecovery(QWidget *context, const ScreenKey::PayRecovery &request);

}  // namespace DuesScreens

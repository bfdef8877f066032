#pragma once

#include "ui/ScreenKeys.h"

class QWidget;

// What the settlement screens and the bill cards open of other subsystems, from the screen
// registry: the bill view and the dues collection sheet.
using SettleBillViewRequest = ScreenKey::BillInvoiceScreen;
// What the dues collection sheet gets from a bill card's Pay.
using PayRecoveryRequest = ScreenKey::PayRecovery;

QWidget *makeSettleBillView(const SettleBillViewRequest &request);
QWidget *makePayRecovery(const PayRecoveryRequest &request);

// Registers the settlement screen and gives the restaurant state its loading dialog and the
// bill view it opens after a settled table bill. Run once at start-up.
void registerSettleScreens();

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "billview/figures/BillFigures.h"

// Fixtures of the bill outputs, fetched from the test server as a screen would get them.
namespace billtest {

// The bytes of tests/fixtures/receipt/<name>.json from the test server; empty on failure.
QByteArray fetchFixture(const QString &name);
std::optional<Bill> fixtureBill(const QString &name);
QList<PaymentMethodResult> fixtureAccounts(const QString &name);
std::optional<InvoiceSettingData> fixtureSettings(const QString &name);
// Switches as a settings provider answers them: the given ids on, the rest off.
std::function<bool(qint64, bool)> switchesOn(QList<qint64> on);

}  // namespace billtest

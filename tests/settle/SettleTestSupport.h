/*
 * Drives settlement tests from sign-in to a confirmed payment. signIn comes first, since it fills
 * the app-wide container and preferences that the later calls read. A test then opens a settle
 * sheet in its own window, fetches it with openSheet, reads amounts and errors by account id, and
 * presses the confirmation with confirm. The token ties the signed-in session to what seen reports
 * and reset is asked to clear on the test server.
 */
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "billview/settle/SettleBillSheet.h"
#include "billview/settle/SettleScreens.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/AppFonts.h"
#include "shared/CommonTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"

// What the settlement tests share: the signed-in business 4501 of 008_settle.js, its
// payment accounts, the window navigator and the panel stack.
namespace settletest {

using nlohmann::ordered_json;

// signIn repeats this id as the number 4501, so the two must change together.
inline const QString kBusiness = QStringLiteral("4501");

inline ordered_json seen(const QString &token) {
    return commontest::call(HttpMethod::get, QStringLiteral("test/settle/seen"),
                            ordered_json{{"token", token.toStdString()}});
}

inline void reset(const QString &token) {
    commontest::call(HttpMethod::post, QStringLiteral("test/settle/reset"),
                     ordered_json{{"token", token.toStdString()}});
}

inline PanelNavigationProvider *panels() {
    return appContainer().read(panelNavProvider);
}

// An empty stack gives an empty string, so a comparison with a page name fails instead of reading
// an absent panel.
inline QString topPanelName() {
    const std::optional<PanelPage> top = panels()->current();
    return top ? top->name : QString();
}

// Signs in with token, makes 4501 the current business and loads its accounts, once.
inline void signIn(QTemporaryDir &dir, const QString &token) {
    // Preferences go to a file in the caller's temporary directory, which must outlive the tests
    // that use them.
    PrefStore::init(dir.filePath(QStringLiteral("preferences.json")));
    PrefUtils::setToken(token);
    PrefUtils::setUserId(QStringLiteral("3301"));
    SocketManager::instance().setAuthToken(token);
    registerSettleScreens();
    AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
    AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data/assets/fonts"));
    MybusinessDatum business;
    business.id = 4501;
    business.business_id = 4501;
    appContainer().read(addBusinesProvider)->setSelectedBusiness(business);
    CommonProvider *common = appContainer().read(commonProvider);
    common->setCurrentBusinessIdSource([]() -> std::optional<qint64> { return 4501; });
    commontest::script(kBusiness, QStringLiteral("payment/methods/list"),
                       QStringLiteral("settle/payment_methods.json"));
    // Every push counts: the tests are after the card's own guards, not the debounce.
    auto now = std::make_shared<std::int64_t>(0);
    // Each reading is 1,000,000 later than the one before: 1,000,000, then 2,000,000. The lambda
    // shares ownership of the counter, which therefore outlives signIn.
    panels()->setClock([now] { return *now += 1'000'000; });
}

// Returns null for an id that is not listed. Use the pointer at once, because it refers to an
// element of the sheet's account list.
inline const PaymentMethodResult *accountOf(const SettleBillSheet *sheet, qint64 id) {
    for (const PaymentMethodResult &account : sheet->accounts()) {
        if (account.id == id) {
            return &account;
        }
    }
    return nullptr;
}

inline QLineEdit *amountOf(const SettleBillSheet *sheet, qint64 id) {
    const PaymentMethodResult *account = accountOf(sheet, id);
    return account != nullptr ? sheet->amountField(*account) : nullptr;
}

// A missing account gets its own text, so it cannot pass for an account whose error is empty.
inline QString errorOf(const SettleBillSheet *sheet, qint64 id) {
    const PaymentMethodResult *account = accountOf(sheet, id);
    return account != nullptr ? sheet->_fieldError(*account) : QStringLiteral("<no account>");
}

// The open settle sheet, once its accounts are listed.
inline SettleBillSheet *openSheet(QWidget *root) {
    // The lookup is repeated on every poll for up to 5 seconds. A sheet that is found but still
    // has no accounts gives null.
    SettleBillSheet *sheet = nullptr;
    const bool listed = QTest::qWaitFor(
        [&] {
            sheet = root->findChild<SettleBillSheet *>();
            return sheet != nullptr && !sheet->accounts().isEmpty();
        },
        5000);
    return listed ? sheet : nullptr;
}

// "Yes, Settle" on the confirmation over the sheet.
inline bool confirm(QWidget *root) {
    // True means that the button was clicked, not that the settlement went through; callers must
    // wait for its result themselves.
    QPushButton *yes = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                yes = root->findChild<QPushButton *>(QStringLiteral("settleConfirmYes"));
                return yes != nullptr && yes->isVisible();
            },
            3000)) {
        return false;
    }
    QTest::mouseClick(yes, Qt::LeftButton);
    return true;
}

}  // namespace settletest

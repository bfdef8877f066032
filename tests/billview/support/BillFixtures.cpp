/*
 * Gets fixtures from the test server in a blocking call and reads them into the models the tests
 * use. fetchFixture() returns the raw bytes, cached by name, and the typed helpers parse them anew
 * on each call. A failed fetch or unreadable reply comes back as an empty value, so the tests have
 * to check for it.
 */
#include "billview/support/BillFixtures.h"

#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "models/rules/ReadReply.h"

namespace billtest {

QByteArray fetchFixture(const QString &name) {
    // The server sends the fixture files as they are: one request a file for the whole run,
    // not one for every row of every table, which a busy server makes slow.
    static QHash<QString, QByteArray> fetched;
    if (const auto it = fetched.constFind(name); it != fetched.cend()) {
        return *it;
    }
    QNetworkAccessManager manager;
    // The path is appended as it stands, so the server address in the variable has to end with a
    // slash.
    const QUrl url(qEnvironmentVariable("TANDIRO_TEST_SERVER") +
                   QStringLiteral("api/test/receipt/fixture/") + name);
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 20 seconds if the server does not answer; the reply is then unfinished
    // and the body stays empty.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    QByteArray body;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError) {
        body = reply->readAll();
    }
    reply->abort();
    reply->deleteLater();
    // A failure is not cached, so the next call asks the server again.
    if (!body.isEmpty()) {
        fetched.insert(name, body);
    }
    return body;
}

std::optional<Bill> fixtureBill(const QString &name) {
    auto read = rules::readReply<BillDetailsModel>(fetchFixture(name));
    if (!read) {
        return std::nullopt;
    }
    return BillFigures::billOf(read.value());
}

QList<PaymentMethodResult> fixtureAccounts(const QString &name) {
    auto read = rules::readReply<PaymentMethodModel>(fetchFixture(name));
    return read ? read->data : QList<PaymentMethodResult>();
}

std::optional<InvoiceSettingData> fixtureSettings(const QString &name) {
    auto read = rules::readReply<InvoiceSettingModel>(fetchFixture(name));
    return read ? read->data : std::nullopt;
}

// The second argument is ignored: an id not in the list is off whatever the caller passes there.
std::function<bool(qint64, bool)> switchesOn(QList<qint64> on) {
    return [on](qint64 id, bool) { return on.contains(id); };
}

}  // namespace billtest

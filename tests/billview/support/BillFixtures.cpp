#include "billview/support/BillFixtures.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "models/rules/ReadReply.h"

namespace billtest {

QByteArray fetchFixture(const QString &name) {
    QNetworkAccessManager manager;
    const QUrl url(qEnvironmentVariable("TANDIRO_TEST_SERVER") +
                   QStringLiteral("api/test/receipt/fixture/") + name);
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    QByteArray body;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError) {
        body = reply->readAll();
    }
    reply->abort();
    reply->deleteLater();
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

std::function<bool(qint64, bool)> switchesOn(QList<qint64> on) {
    return [on](qint64 id, bool) { return on.contains(id); };
}

}  // namespace billtest

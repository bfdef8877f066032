/*
 * Gives the bill dispatch tests their outside world: a loopback TCP printer that keeps the bytes
 * it is sent, questions to the test server about the requests it has seen, and lookups of what is
 * on screen. The helpers that wait do so by running an event loop, so sockets, timers and view
 * callbacks go on working meanwhile. TANDIRO_TEST_SERVER is joined directly to paths without a
 * leading slash, so its value has to end in one.
 */
#include "billdispatch/support/DispatchTestSupport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

#include "billview/view/BillInvoiceScreenState.h"
#include "billview/view/BillInvoiceServices.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoticeHost.h"

namespace dispatchtest {

LoopbackPrinter::LoopbackPrinter() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *peer = m_server.nextPendingConnection()) {
            // The slot is fixed when the connection is accepted, so bytes of two open connections
            // cannot mix; one that sends nothing leaves an empty entry.
            const qsizetype index = m_jobs->size();
            m_jobs->append(QByteArray());
            // m_jobs is destroyed before m_server, which owns the peers, so the lambda shares
            // ownership of the list.
            const auto jobs = m_jobs;
            QObject::connect(peer, &QTcpSocket::readyRead, peer,
                             [jobs, peer, index] { (*jobs)[index] += peer->readAll(); });
        }
    });
}

QByteArray LoopbackPrinter::received() const {
    QByteArray all;
    for (const QByteArray &job : *m_jobs) {
        all += job;
    }
    return all;
}

QList<QByteArray> LoopbackPrinter::jobs() const {
    QList<QByteArray> sent;
    for (const QByteArray &job : *m_jobs) {
        if (!job.isEmpty()) {
            sent << job;
        }
    }
    return sent;
}

quint16 closedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(): a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool isWholeReceipt(const QByteArray &bytes) {
    return bytes.startsWith(QByteArray("\x1b\x74\x10", 3)) &&
           bytes.endsWith(QByteArray("\x1d\x56\x31", 3));
}

namespace {

QJsonObject dispatchTestGet(const QString &path) {
    QNetworkAccessManager manager;
    QNetworkReply *reply =
        manager.get(QNetworkRequest(QUrl(qEnvironmentVariable("TANDIRO_TEST_SERVER") + path)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return body;
}

}  // namespace

int billRequests(const QString &billId) {
    // A failed or unreadable reply gives an empty object and so -1, distinct from a real count of
    // 0.
    return dispatchTestGet("api/test/bill_dispatch/seen?id=" + billId).value("count").toInt(-1);
}

QStringList askedBillIds() {
    QStringList ids;
    const QJsonArray asked = dispatchTestGet("api/test/bill_dispatch/asked").value("ids").toArray();
    for (const QJsonValue &id : asked) {
        ids << id.toString();
    }
    return ids;
}

bool loadBillInto(BillInvoiceScreenState &view) {
    int calls = 0;
    bool loaded = false;
    view.loadBill(Completion<bool>([&](bool ok) {
        loaded = ok;
        ++calls;
    }));
    if (!QTest::qWaitFor([&] { return calls > 0; }, 10000)) {
        return false;
    }
    return loaded && view.loadedBill() != nullptr;
}

QString snackBarOf(const QWidget *widget) {
    return NoticeHost::forWindow(widget->window())->currentSnackBarText();
}

QWidget *shownSheet(const char *objectName) {
    Navigator *navigator = Navigator::of(nullptr);
    if (navigator == nullptr) {
        return nullptr;
    }
    const auto found = navigator->findChildren<QWidget *>(QString::fromLatin1(objectName));
    for (QWidget *widget : found) {
        NavRoute *route = NavRoute::of(widget);
        // A widget of that name may be hidden or on an inactive route, so the search goes on past
        // it.
        if (widget->isVisible() && route != nullptr && route->isActive()) {
            return widget;
        }
    }
    return nullptr;
}

}  // namespace dispatchtest

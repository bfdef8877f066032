/*
 * Starts the Tandiro program as a child process with the receipt arguments and plays the printer
 * for it on a loopback socket. The first run must deliver a receipt and end with code 0. The
 * second, with a bill file that does not exist, must end with code 1 and name the reason on
 * standard error.
 */
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// The receipt route of the real program: a fixture bill's receipt reaches a printer on
// the loopback, and the program ends.
class ReceiptRouteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sendsAFixtureBillAndEnds() {
        QTcpServer printer;
        QVERIFY(printer.listen(QHostAddress::LocalHost, 0));
        QByteArray received;
        bool closed = false;
        // Connected before the program starts. The inner handler copies the socket pointer, which
        // is local to this lambda, but refers to the test's own variables.
        connect(&printer, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = printer.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket,
                    [&, socket] { received += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, [&] { closed = true; });
        });
        const QString fixtures = qEnvironmentVariable("TANDIRO_FIXTURES") + "/receipt/";
        QProcess tandiro;
        tandiro.start(
            QDir(qEnvironmentVariable("TANDIRO_BIN")).filePath("Tandiro"),
            {QStringLiteral("--send-receipt=127.0.0.1:%1").arg(printer.serverPort()),
             "--receipt-bill=" + fixtures + "bill_intra.json",
             "--receipt-settings=" + fixtures + "invoice_settings.json", "--receipt-switches=6,9"});
        // Waits in two steps, first for the delivery and then for the end of the program. Both
        // waits keep the event loop running, without which the socket handlers would not be
        // called.
        QTRY_VERIFY_WITH_TIMEOUT(closed, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(tandiro.state() == QProcess::NotRunning, 10000);
        // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
        QCOMPARE(tandiro.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tandiro.exitCode(), 0);
        QVERIFY(tandiro.readAllStandardOutput().contains("sent"));
        QVERIFY(received.startsWith("\x1bt\x10"));
        QVERIFY(received.contains("Goods once sold"));
        QVERIFY(received.endsWith("\x1dV1"));

        // A bill file that is not there: no bytes, exit code 1.
        QProcess broken;
        // The printer is still listening, so a refused connection cannot be the cause of the
        // failure.
        broken.start(QDir(qEnvironmentVariable("TANDIRO_BIN")).filePath("Tandiro"),
                     {QStringLiteral("--send-receipt=127.0.0.1:%1").arg(printer.serverPort()),
                      "--receipt-bill=" + fixtures + "missing.json"});
        QVERIFY(broken.waitForFinished(20000));
        QCOMPARE(broken.exitCode(), 1);
        QVERIFY(broken.readAllStandardError().contains("no bill reply file"));
    }
};

QTEST_GUILESS_MAIN(ReceiptRouteTest)
#include "test_receipt_route.moc"

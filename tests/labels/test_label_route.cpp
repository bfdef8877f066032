/*
 * Runs the built program as a child process and checks its label route from the outside. One test
 * plays the printer: a TCP server in this process collects what the child sends, and the exit, the
 * output, the bytes and the saved picture are checked after the connection closes. The other
 * passes arguments that must be refused and reads the exit code and the error text. Both find the
 * program through the TANDIRO_BIN environment variable.
 */
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// The label route of the real program: template 10 reaches a printer on the loopback in
// each stream, its picture is written, and the program ends.
class LabelRouteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sendsTemplateTen_data() {
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("native") << "native" << QByteArray("SIZE 50 mm,25 mm\r\nGAP 2 mm,0\r\n")
                                << QByteArray("\"Rs 199.00\"\r\nPRINT 1,1\r\n");
        QTest::newRow("bitmap") << "bitmap" << QByteArray("SIZE 50 mm,25 mm\r\nGAP 2 mm,0\r\n")
                                << QByteArray("\r\nPRINT 1,1\r\n");
        // The length is given because the literal holds NUL bytes, at which a plain C string would
        // end. The raster header says 50 bytes a row, 50 * 8 = 400 dots, and 0xc8 = 200 rows, the
        // size of the picture checked below.
        QTest::newRow("escpos") << "escpos" << QByteArray("\x1b@\x1dv0\x00\x32\x00\xc8\x00", 10)
                                << QByteArray("\n\n\n");
    }
    void sendsTemplateTen() {
        QFETCH(QString, stream);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, end);
        QTcpServer printer;
        QVERIFY(printer.listen(QHostAddress::LocalHost, 0));
        QByteArray received;
        bool closed = false;
        connect(&printer, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = printer.nextPendingConnection();
            // The socket is captured by value: it is a local of the outer lambda and is gone when
            // the data arrives.
            connect(socket, &QTcpSocket::readyRead, socket,
                    [&, socket] { received += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, [&] { closed = true; });
        });
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("label.png"));
        QProcess tandiro;
        tandiro.start(QDir(qEnvironmentVariable("TANDIRO_BIN")).filePath("Tandiro"),
                      {QStringLiteral("--send-label=127.0.0.1:%1").arg(printer.serverPort()),
                       "--label-template=10", "--label-stream=" + stream, "--label-png=" + png});
        // These waits keep the event loop turning, which the server needs to accept and read; a
        // blocking wait on the process could stall both ends.
        QTRY_VERIFY_WITH_TIMEOUT(closed, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(tandiro.state() == QProcess::NotRunning, 10000);
        QCOMPARE(tandiro.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tandiro.exitCode(), 0);
        QVERIFY(tandiro.readAllStandardOutput().contains("sent"));
        QVERIFY2(received.startsWith(start), received.left(40).toHex().constData());
        QVERIFY(received.endsWith(end));
        if (stream == QLatin1String("native")) {
            QVERIFY(received.contains("\"TND0001234\"\r\n"));
        }
        const QImage picture(png);
        // 50 mm by 25 mm at 8 dots a mm.
        QCOMPARE(picture.size(), QSize(400, 200));
    }

    void refusesBadArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("no port") << QStringList{"--send-label=127.0.0.1", "--label-template=10"}
                                 << QByteArray("HOST:PORT");
        QTest::newRow("template 17")
            << QStringList{"--send-label=127.0.0.1:9", "--label-template=17"}
            << QByteArray("--label-template takes 0 to 16");
        QTest::newRow("unknown stream")
            << QStringList{"--send-label=127.0.0.1:9", "--label-template=1", "--label-stream=pdf"}
            << QByteArray("--label-stream takes");
    }
    void refusesBadArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, error);
        QProcess tandiro;
        tandiro.start(QDir(qEnvironmentVariable("TANDIRO_BIN")).filePath("Tandiro"), arguments);
        // No server runs here, so a blocking wait will do.
        QVERIFY(tandiro.waitForFinished(20000));
        QCOMPARE(tandiro.exitCode(), 1);
        const QByteArray said = tandiro.readAllStandardError();
        QVERIFY2(said.contains(error), said.constData());
    }
};

QTEST_GUILESS_MAIN(LabelRouteTest)
#include "test_label_route.moc"

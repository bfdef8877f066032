/*
 * Checks kitchen tickets on three levels: the layout of single lines, the bytes of a whole ticket,
 * and what sending reports back. The layout and builder tests call their functions directly, while
 * the network tests send to small servers on loopback, one that collects bytes and one that never
 * reads. Those tests share the port set through NetworkPrinter::setPort, so each sets it before
 * sending. The servers live in the test's own thread and get their events only while a wait runs
 * the event loop.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <unistd.h>

#include "printing/NetworkPrinter.h"
#include "printing/PrinterProbe.h"
#include "restaurant/kot/KotTicket.h"
#include "restaurant/kot/KotTransport.h"

namespace {

// A kitchen printer on loopback: keeps what each connection sent.
class KitchenPrinter {
public:
    KitchenPrinter() {
        // Port 0 lets the system choose a free one, which port() then reports. No fixed number can
        // clash with another program.
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                ++connections;
                // A ticket may arrive in several pieces, so each readyRead adds to what is there.
                QObject::connect(peer, &QTcpSocket::readyRead,
                                 [this, peer] { received += peer->readAll(); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Stops listening, after which a connection to the same port is refused.
    void close() { m_server.close(); }

    // One buffer for all connections together. A ticket sent twice would stand here twice and miss
    // its golden file, so a comparison needs a printer of its own.
    QByteArray received;
    int connections = 0;

private:
    // Declared last and so destroyed first: the accepted sockets are its children and go with it,
    // while the buffer their handlers write to still exists.
    QTcpServer m_server;
};

// Takes every connection and never reads from it.
class DeafPrinter final : public QTcpServer {
public:
    // The descriptors were never handed to a QTcpSocket, so nothing else closes them.
    ~DeafPrinter() override {
        for (const qintptr fd : m_fds) {
            ::close(int(fd));
        }
    }

protected:
    // The base class would wrap the descriptor in a QTcpSocket, which reads into its own buffer
    // unasked. Keeping the bare descriptor lets the system's buffers fill up until the sender
    // stalls.
    void incomingConnection(qintptr fd) override { m_fds << fd; }

private:
    QList<qintptr> m_fds;
};

// The bytes as text: printable characters as they are, the rest as <1B>.
QString readable(const QByteArray &bytes) {
    QString out;
    for (const char c : bytes) {
        // char may be signed, and a byte such as 0xE0 would then be negative and fall on the wrong
        // side of the comparisons below.
        const auto u = uchar(c);
        // Shown as a code and also as a real break, so the output reads line by line like the
        // ticket.
        if (u == 0x0A) {
            out += QStringLiteral("<0A>\n");
        } else if (u >= 0x20 && u < 0x7F) {
            out += QLatin1Char(c);
        } else {
            out += QStringLiteral("<%1>").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

// The stream without its raster pictures (GS v 0 and its data).
QByteArray withoutRaster(const QByteArray &bytes) {
    QByteArray out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype found = bytes.indexOf(QByteArray("\x1D\x76\x30", 3), at);
        // No further picture, or a header cut short of its 8 bytes: the rest is kept as it is.
        if (found < 0 || found + 8 > bytes.size()) {
            out += bytes.mid(at);
            break;
        }
        out += bytes.mid(at, found - at);
        // Width in bytes and height in dots follow the command and its mode byte, low byte first.
        // For 30 00 18 00 that is 48 and 24, so 8 + 48 * 24 = 1160 bytes are skipped.
        const int widthBytes = uchar(bytes[found + 4]) | (uchar(bytes[found + 5]) << 8);
        const int height = uchar(bytes[found + 6]) | (uchar(bytes[found + 7]) << 8);
        // The data is jumped over by its length, since picture bytes can have any value, even
        // those of a command. The product is widened first because two 16-bit sizes can overflow
        // an int.
        at = found + 8 + qsizetype(widthBytes) * height;
    }
    return out;
}

// Everything in the ticket is fixed, the time included, so that its bytes can be compared with
// stored files. The blanks around the note are there to be trimmed.
kot::Ticket sampleTicket(const QString &paper) {
    kot::Ticket ticket;
    ticket.guestLabel = QStringLiteral("Guest 1");
    ticket.tableName = QStringLiteral("T1");
    ticket.kotNumber = QStringLiteral("KOT-1");
    ticket.note = QStringLiteral("  less spicy  ");
    ticket.lines = {{2, QStringLiteral("Paneer Tikka (Plate Half)")},
                    {1, QStringLiteral("Dal Makhani (Bowl)")}};
    ticket.paperSize = paper;
    ticket.now = QDateTime(QDate(2025, 3, 7), QTime(16, 5));
    return ticket;
}

// A file that cannot be opened gives empty bytes. The comparison then fails, because a built
// ticket at least starts with its reset command.
QByteArray golden(const QString &name) {
    QFile file(qEnvironmentVariable("TANDIRO_FIXTURES") + QStringLiteral("/restaurant/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class KotTicketTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PrinterProbe::setLoopbackOnly(true); }

    // The table and guest line, the item lines and the optional lines, as one table.
    void lineRules_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("guest");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        // The table part has 9 characters and the name part 13, so 26 blanks fill the line to 48.
        QTest::newRow("both fit, name at the margin")
            << "T1"
            << "Guest 1" << 48
            << QStringList{QStringLiteral("Table: T1") + QString(48 - 9 - 13, QLatin1Char(' ')) +
                           QStringLiteral("Name: Guest 1")};
        // "Table: T1 Name: " takes 16 of the 32 columns. The other 16 hold 13 characters of the
        // guest, the last one a blank, and three dots.
        QTest::newRow("long guest cut at the margin")
            << "T1"
            << "Guest with a very long name indeed" << 32
            << QStringList{QStringLiteral("Table: T1 Name: Guest with a ...")};
        // The table part alone is 30 characters long, which leaves 2 of 32 columns, so the name
        // moves to a line of its own.
        QTest::newRow("table leaves fewer than 8 columns")
            << "Rooftop Garden Table 12"
            << "Asha" << 32
            << QStringList{QStringLiteral("Table: Rooftop Garden Table 12"),
                           QStringLiteral("Name: Asha")};
    }
    void lineRules() {
        QFETCH(QString, table);
        QFETCH(QString, guest);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        const QStringList got = kot::tableLines(table, guest, width);
        QCOMPARE(got, lines);
        // A shared line has to fill the paper exactly. When the two parts stand on separate lines
        // they are not padded, so their length is not checked.
        if (got.size() == 1) {
            QCOMPARE(got.first().size(), width);
        }
    }

    void itemLines() {
        const QString label = QStringLiteral("Paneer Butter Masala with Extra Cheese (Plate Half)");
        QCOMPARE(kot::itemLine(2, label, 32).size(), 32);
        // 4 characters of "2 x ", 25 of the label and 3 dots make 32. The cut counts the quantity
        // too: "12 x " leaves one character less for the label.
        QCOMPARE(kot::itemLine(2, label, 32), QStringLiteral("2 x Paneer Butter Masala with..."));
        QCOMPARE(kot::itemLine(12, label, 48).size(), 48);
        QCOMPARE(kot::itemLine(1, QStringLiteral("Dal"), 32), QStringLiteral("1 x Dal"));

        kot::Ticket bare = sampleTicket(QStringLiteral("2 inch"));
        bare.kotNumber.clear();
        // A note of blanks counts as no note, just as the cleared number drops its line.
        bare.note = QStringLiteral("   ");
        const QByteArray bytes = kot::buildTicket(bare);
        QVERIFY(!bytes.contains("KOT No: "));
        QVERIFY(!bytes.contains("NOTE: "));
        // Items, then one separator only before the footer.
        QCOMPARE(bytes.count(QByteArray(32, '-')), 4);
        // ESC @ resets the printer and ESC t selects the character table. Both must precede any
        // text, which would otherwise print under settings left by an earlier job.
        QVERIFY(bytes.startsWith(QByteArray("\x1B\x40\x1B\x74\x10", 5)));
    }

    // Each line of a typed note on a line of its own, the first after "NOTE: ", blank
    // lines and edge blanks dropped, a Hindi line as its picture.
    void noteOfSeveralLines() {
        kot::Ticket ticket = sampleTicket(QStringLiteral("3 inch"));
        ticket.note = QStringLiteral(" extra spicy \n\n no onion\r\nless oil ");
        QByteArray bytes = kot::buildTicket(ticket);
        QVERIFY(bytes.contains("NOTE: extra spicy\nno onion\nless oil\n"));
        // Would show line breaks being dropped like other control bytes, gluing two lines into one
        // word.
        QVERIFY(!bytes.contains("spicyno"));

        ticket.note = QStringLiteral("no onion\nप्याज़ नहीं");
        bytes = kot::buildTicket(ticket);
        // The choice between text and picture is made line by line, so the English first line
        // stays text beside the Hindi one.
        QVERIFY(bytes.contains("NOTE: no onion\n"));
        QVERIFY(bytes.contains(QByteArray("\x1d\x76\x30", 3)));
    }

    // The golden tickets, as a printer on loopback receives them.
    void goldenTickets_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("file");
        QTest::newRow("80 mm") << "3 inch"
                               << "kot_80mm.bin";
        QTest::newRow("58 mm") << "2 inch"
                               << "kot_58mm.bin";
    }
    void goldenTickets() {
        QFETCH(QString, paper);
        QFETCH(QString, file);
        // New for each row, so the received bytes start empty.
        KitchenPrinter printer;
        NetworkPrinter::setPort(printer.port());
        // The outer optional is empty until the completion runs. The inner one is the answer: no
        // value means sent, a text is the error.
        std::optional<std::optional<QString>> result;
        kot::sendOverWifi(kot::buildTicket(sampleTicket(paper)), QStringLiteral("127.0.0.1"),
                          Completion<std::optional<QString>>(
                              [&result](const std::optional<QString> &error) { result = error; }));
        QVERIFY(QTest::qWaitFor([&result] { return result.has_value(); }, 8000));
        QCOMPARE(*result, std::nullopt);
        const QByteArray expected = golden(file);
        // Comes before the comparison because a failing QCOMPARE returns at once. The received
        // bytes land in the temp directory under the golden file's name, for a look at the
        // difference.
        if (printer.received != expected) {
            QFile out(QDir::temp().filePath(file));
            if (out.open(QIODevice::WriteOnly)) {
                out.write(printer.received);
            }
            qWarning().noquote() << "received:\n"
                                 << readable(printer.received) << "\nexpected:\n"
                                 << readable(expected);
        }
        QCOMPARE(printer.received, expected);
        // Just for the wide paper: on 32 columns the same two parts would have 32 - 9 - 13 = 10
        // blanks between them.
        if (paper == QLatin1String("3 inch")) {
            // Table and name share one bold line of 48 characters.
            QVERIFY(printer.received.contains(QByteArray("Table: T1") + QByteArray(26, ' ') +
                                              QByteArray("Name: Guest 1\n")));
        }
    }

    // A Hindi name prints as a picture; nothing reaches the printer as "?", and a control
    // byte in a server text never does.
    void devanagariAndControlBytes() {
        kot::Ticket ticket = sampleTicket(QStringLiteral("3 inch"));
        ticket.lines = {{1, QStringLiteral("पनीर टिक्का")}};
        ticket.guestLabel = QStringLiteral("Ram\x1B\x40\x07");
        const QByteArray bytes = kot::buildTicket(ticket);
        QVERIFY(bytes.contains(QByteArray("\x1D\x76\x30", 3)));
        // The pictures go first, since their data may contain the byte of "?" or of a reset by
        // chance.
        const QByteArray text = withoutRaster(bytes);
        QVERIFY2(!text.contains('?'), qPrintable(readable(text)));
        // The escape goes; the "@" after it is plain text then.
        QVERIFY(text.contains("Name: Ram@\n"));
        QCOMPARE(text.count(QByteArray("\x1B\x40", 2)), 1);  // the reset, once
    }

    // The refusals come before any connection.
    void refusals() {
        // No address and no USB details are filled in, so the wifi and usb cases are refused for
        // what they lack.
        SavedPrinter printer;
        printer.type = QStringLiteral("bluetooth");
        QCOMPARE(
            kot::refusal(printer),
            QStringLiteral("Bluetooth printers are not supported on desktop. Use WiFi or USB."));
        printer.type = QStringLiteral("wifi");
        QCOMPARE(kot::refusal(printer), QStringLiteral("WiFi printer IP not found. Reconnect it."));
        printer.type = QStringLiteral("serial");
        QCOMPARE(kot::refusal(printer), QStringLiteral("Unknown printer type: serial"));
        printer.type = QStringLiteral("usb");
        std::optional<std::optional<QString>> result;
        kot::sendTicket("x", printer,
                        Completion<std::optional<QString>>([&](const auto &e) { result = e; }));
        // Read without a wait: a refusal has to call the completion before sendTicket returns.
        QCOMPARE(*result, QStringLiteral("USB printer details not found. Reconnect it."));
    }

    // A printer that is off is tried twice, 800 ms apart; one that takes the connection
    // and never reads fails the attempt 5 s after connecting.
    void wifiAttempts() {
        // Opened and closed again to get a port on which nothing listens.
        KitchenPrinter off;
        const quint16 port = off.port();
        off.close();
        NetworkPrinter::setPort(port);
        QElapsedTimer clock;
        clock.start();
        std::optional<std::optional<QString>> result;
        kot::sendOverWifi("ticket", QStringLiteral("127.0.0.1"),
                          Completion<std::optional<QString>>([&](const auto &e) { result = e; }));
        QVERIFY(QTest::qWaitFor([&result] { return result.has_value(); }, 8000));
        // Loopback refuses a connection at once, so nearly all of this time is the pause between
        // the attempts. 790 leaves the 800 ms timer a little slack.
        QVERIFY(clock.elapsed() >= 790);
        QCOMPARE(*result, QStringLiteral("Could not connect to the WiFi printer (127.0.0.1). Make "
                                         "sure it is on and on the same WiFi, or tap \"Change "
                                         "Printer\" to scan again."));

        DeafPrinter deaf;
        QVERIFY(deaf.listen(QHostAddress::LocalHost, 0));
        NetworkPrinter::setPort(deaf.serverPort());
        // Without this the next wait would end at once on the answer of the first half.
        result.reset();
        clock.restart();
        // 64 MiB, far more than the socket buffers take. A short ticket would fit into them and
        // look delivered though nobody reads it.
        kot::sendOverWifi(QByteArray(64 * 1024 * 1024, 'x'), QStringLiteral("127.0.0.1"),
                          Completion<std::optional<QString>>([&](const auto &e) { result = e; }));
        QVERIFY(QTest::qWaitFor([&result] { return result.has_value(); }, 20000));
        QVERIFY(*result);
        // Two attempts of 5 s and the 0.8 s pause make about 10.8 s. One attempt would stay below
        // 10 s and three would pass 15 s, so the range also pins the number of attempts.
        QVERIFY2(clock.elapsed() >= 10000 && clock.elapsed() < 15000,
                 qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_MAIN(KotTicketTest)
#include "test_kot_ticket.moc"

/*
 * Tests printing through the system's print queues at several depths. Some cases put a fake
 * platform channel under the printing helper and check how its answers turn into devices, presence
 * and refusals; others call the runner's spooler objects directly. The last case starts a private
 * cupsd and sends bytes from the helper over the channel, through the plugin and its module, into
 * a queue whose backend writes them to a file. The cases share one messenger, which init()
 * installs and cleanup() removes, so a fake or plugin must be registered on that same messenger to
 * be reached.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/shell/NativeChannels.h"
#include "engine/BinaryMessenger.h"
#include "engine/ChannelNames.h"
#include "engine/PluginRegistrar.h"
#include "printing/UsbPrinterHelper.h"
#include "runner/plugins/print_spooler/CupsSpooler.h"
#include "runner/plugins/print_spooler/LoadedSpooler.h"
#include "runner/plugins/print_spooler/PrintSpoolerPlugin.h"
#include "shared/FakePlatformChannel.h"
#include "support/PrintingTestSupport.h"

namespace {

// A scheduler of the test's own on a local socket, with raw queues whose backend copies
// each job into a file. Needs no root: everything lives in a temporary folder.
class PrivateCups {
public:
    // The member initialisers have run by now, so start() finds the temporary folder already made.
    // A failed start does not throw: the test asks ready() and skips with the text of why().
    PrivateCups() { m_ready = start(); }
    // Stops the scheduler before the members go, because the folder with its socket and spool is
    // removed with m_dir. It gets 5 seconds to end on request, then is killed and waited for up to
    // 2 more.
    ~PrivateCups() {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000)) {
                m_cupsd.kill();
                m_cupsd.waitForFinished(2000);
            }
        }
    }

    bool ready() const { return m_ready; }
    const QString &why() const { return m_why; }
    QString socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    // The path serves twice: addRawQueue() puts it into the queue's device URI, and the test reads
    // the printed bytes back from it. Queue Tandiro_Raw gives out/Tandiro_Raw.bin.
    QString output(const QString &queue) const { return m_dir.filePath("out/" + queue + ".bin"); }

    // The scheme of the device URI picks the backend of that name in bin/backend, and the rest is
    // the file it writes. The raw model keeps CUPS from filtering the data, which a byte-for-byte
    // comparison depends on. Given after -p, -E enables the queue and lets it accept jobs.
    bool addRawQueue(const QString &queue) {
        return run(m_lpadmin, {"-h", socket(), "-p", queue, "-E", "-v", "capture:" + output(queue),
                               "-m", "raw"});
    }
    // Every job the scheduler has, done or not.
    QString jobs() {
        QProcess lpstat;
        lpstat.start(m_lpstat, {"-h", socket(), "-W", "all", "-o"});
        lpstat.waitForFinished(5000);
        return QString::fromLocal8Bit(lpstat.readAllStandardOutput()).trimmed();
    }

private:
    // Lays out a server root in the temporary folder, starts cupsd on it and waits until it
    // answers. Folders and configuration come before the process because cupsd reads them as it
    // starts. Each failing return sets m_why first, since that is the reason the skipped test
    // reports.
    bool start() {
        // These folders are searched instead of PATH, as an ordinary user's PATH often lacks the
        // sbin ones.
        const QStringList sbin{"/usr/sbin", "/sbin", "/usr/bin"};
        const QString cupsd = QStandardPaths::findExecutable("cupsd", sbin);
        m_lpadmin = QStandardPaths::findExecutable("lpadmin", sbin);
        m_lpstat = QStandardPaths::findExecutable("lpstat", sbin);
        if (cupsd.isEmpty() || m_lpadmin.isEmpty() || m_lpstat.isEmpty() || !m_dir.isValid()) {
            m_why = "cupsd, lpadmin or lpstat is not installed";
            return false;
        }
        QDir d(m_dir.path());
        // mkpath() makes missing parents too, so "bin/backend" also creates bin, where the links
        // below are placed.
        for (const char *sub : {"spool", "cache", "state", "tmp", "log", "bin/backend", "out"}) {
            d.mkpath(sub);
        }
        QFile::setPermissions(m_dir.filePath("out"), QFileDevice::Permissions(0x7777));
        // ServerBin points at the private bin folder, so the scheduler looks there for its helper
        // programs. The installed ones are linked in, while backend stays a real folder that holds
        // the capture script.
        for (const char *sub : {"daemon", "filter", "notifier"}) {
            QFile::link(QStringLiteral("/usr/lib/cups/") + sub, m_dir.filePath("bin/") + sub);
        }
        const QString backend = m_dir.filePath("bin/backend/capture");
        // CUPS runs a backend without arguments to ask for its devices, hence the first branch.
        // For a job, the sixth argument names the file to print when there is one; otherwise the
        // data comes on standard input. The copy is made under a .part name and then renamed, so a
        // reader finds either no file or a complete one. With DEVICE_URI capture:/tmp/a/out/Q.bin,
        // out becomes /tmp/a/out/Q.bin.
        write(backend,
              "#!/bin/sh\n"
              "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Test capture\"'; exit 0; }\n"
              "out=\"${DEVICE_URI#capture:}\"\n"
              "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
              "mv \"$out.part\" \"$out\"\n");
        // The script is created as an ordinary file, so it needs the execute permission before the
        // scheduler can run it.
        QFile::setPermissions(
            backend, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString root = m_dir.path();
        // Listen with a path opens a local socket and no network port. Requests need no login,
        // which lets lpadmin add queues without asking for a password.
        write(m_dir.filePath("cupsd.conf"),
              "Listen " + socket() +
                  "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                  "  </Limit>\n</Policy>\n");
        // Moves the scheduler's working folders and logs under the temporary root. A folder named
        // here must also be in the list created above.
        write(m_dir.filePath("cups-files.conf"),
              "ServerRoot " + root + "\nServerBin " + root + "/bin\nRequestRoot " + root +
                  "/spool\nCacheDir " + root + "/cache\nStateDir " + root + "/state\nTempDir " +
                  root + "/tmp\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                  "/log/access_log\nPageLog " + root + "/log/page_log\n");
        // Error output joins standard output, so the readAll() below can put cupsd's own words
        // into m_why.
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // With -f cupsd stays in the foreground. If it went to the background, m_cupsd would see
        // its process end and could not stop the scheduler later.
        m_cupsd.start(cupsd, {"-f", "-c", m_dir.filePath("cupsd.conf"), "-s",
                              m_dir.filePath("cups-files.conf")});
        if (!m_cupsd.waitForStarted(5000)) {
            m_why = "cupsd does not start";
            return false;
        }
        // Up once it answers on its socket.
        const bool up = QTest::qWaitFor(
            [this] {
                return m_cupsd.state() == QProcess::Running && QFile::exists(socket()) &&
                       run(m_lpstat, {"-h", socket(), "-r"});
            },
            10000);
        if (!up) {
            m_why = "cupsd did not come up: " + QString::fromLocal8Bit(m_cupsd.readAll());
            return false;
        }
        return true;
    }

    static void write(const QString &path, const QString &text) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(text.toUtf8());
        }
    }
    // True takes a finish within 10 seconds, a normal exit and exit code 0. A program that cannot
    // be started makes waitForFinished() return false, so it counts as failed as well.
    static bool run(const QString &program, const QStringList &args) {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    // Declared before the process so that it is destroyed after it.
    QTemporaryDir m_dir{QDir::tempPath() + "/tandiro-cups-XXXXXX"};
    QProcess m_cupsd;
    QString m_lpadmin;
    QString m_lpstat;
    QString m_why;
    bool m_ready = false;
};

// The two bytes ESC @ and the 256 values make 258 bytes, and 64 repeats give 16512. Zero bytes and
// line ends are among them, so a step that handled the data as text would show up as a difference.
QByteArray everyByteValue() {
    QByteArray bytes("\x1b@");
    for (int i = 0; i < 256; ++i) {
        bytes.append(char(i));
    }
    return bytes.repeated(64);
}

// A file that cannot be opened reads as empty, which lets a test poll for one that does not exist
// yet.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<UsbDevice> listedDevices() {
    Awaited<QList<UsbDevice>> devices;
    UsbPrinterHelper::listDevices(devices.completion());
    devices.wait();
    return devices.value();
}

// The id is made from the system name without the vendor and product ids, which are just stored.
// That allows a printer that has ids but no name to print to.
SavedPrinter usbPrinter(std::optional<QString> sysName, std::optional<qint64> vendorId = {},
                        std::optional<qint64> productId = {}) {
    SavedPrinter p;
    p.id = SavedPrinter::idFor("usb", {}, {}, sysName);
    p.name = "USB";
    p.type = "usb";
    p.sysName = sysName;
    p.vendorId = vendorId;
    p.productId = productId;
    return p;
}

bool presentNow(const SavedPrinter &printer) {
    Awaited<bool> present;
    UsbPrinterHelper::isPresentFor(printer, present.completion());
    present.wait();
    return present.value();
}

}  // namespace

class TestSpooler : public QObject {
    Q_OBJECT

private slots:
    void init() { NativeChannels::setMessenger(&m_messenger); }
    void cleanup() { NativeChannels::setMessenger(nullptr); }

    void installedPrintersBecomeDevices() {
        FakePlatformChannel spooler(&m_messenger, engine::channels::kPrintSpooler);
        spooler.answer("listPrinters", engine::Json::array({"POS 80 Series", "Office"}));
        const auto devices = listedDevices();
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices[0], (UsbDevice{"POS 80 Series", {}, {}, "POS 80 Series"}));
        QCOMPARE(devices[0].id(), QStringLiteral("usb:win:POS 80 Series"));

        spooler.fail("listPrinters");
        QVERIFY(listedDevices().isEmpty());
        // One entry that is not a string voids the whole answer: "A" is not kept either.
        spooler.answer("listPrinters", engine::Json::array({"A", 3}));
        QVERIFY(listedDevices().isEmpty());
    }

    void presence_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<std::optional<QString>>("sysName");
        QTest::addColumn<bool>("withIds");
        QTest::addColumn<bool>("present");
        const std::optional<QString> none;
        QTest::newRow("exact name") << QStringList{"POS 80 Series"}
                                    << std::optional<QString>("POS 80 Series") << false << true;
        QTest::newRow("case counts") << QStringList{"POS 80 Series"}
                                     << std::optional<QString>("pos 80 series") << false << false;
        QTest::newRow("spaces count") << QStringList{"POS 80 Series"}
                                      << std::optional<QString>("POS 80 Series ") << false << false;
        // A printer saved with neither name nor ids counts as present as soon as anything is
        // installed.
        QTest::newRow("no name, no ids, something installed")
            << QStringList{"Office"} << none << false << true;
        QTest::newRow("no name, no ids, nothing installed")
            << QStringList{} << none << false << false;
        // The ids switch that leniency off: Office is installed, yet this printer is absent.
        QTest::newRow("no name but ids") << QStringList{"Office"} << none << true << false;
    }

    void presence() {
        QFETCH(QStringList, installed);
        QFETCH(std::optional<QString>, sysName);
        QFETCH(bool, withIds);
        QFETCH(bool, present);
        FakePlatformChannel spooler(&m_messenger, engine::channels::kPrintSpooler);
        engine::Json names = engine::Json::array();
        for (const QString &n : installed) {
            names.push_back(n.toStdString());
        }
        spooler.answer("listPrinters", names);
        const SavedPrinter printer =
            withIds ? usbPrinter(sysName, 1155, 22304) : usbPrinter(sysName);
        QCOMPARE(presentNow(printer), present);
    }

    void printerWithoutSystemNameIsNotPrintedTo() {
        FakePlatformChannel spooler(&m_messenger, engine::channels::kPrintSpooler);
        Awaited<bool> printed;
        UsbPrinterHelper::printBytes(usbPrinter({}, 1155, 22304), "x", printed.completion());
        // The wait must succeed: a refusal still has to answer, with false, and must not reach the
        // channel.
        QVERIFY(printed.wait());
        QVERIFY(!printed.value());
        QCOMPARE(spooler.count("rawPrint"), 0);
    }

    void unreachableSchedulerAnswersNothing() {
        // Nothing listens at this path. The printer list then has no value, which is different
        // from an empty list.
        runner::CupsSpooler spooler(QDir::tempPath() + "/tandiro-no-cups-here.sock");
        QVERIFY(!spooler.installedPrinters());
        QVERIFY(!spooler.rawPrint("Anything", "Tandiro Receipt", "x"));
    }

    // The runner's spooler loads its module on the first question, not before; a module
    // that is not there answers nothing.
    void spoolerModuleLoadsOnFirstUse() {
        runner::LoadedSpooler loaded(QStringLiteral("tandiro_cups"),
                                     QDir::tempPath() + "/tandiro-no-cups-here.sock",
                                     qEnvironmentVariable("TANDIRO_BIN"));
        QVERIFY(!loaded.isLoaded());
        // The question fails because no scheduler is there, yet it loads the module. Checking
        // isLoaded() on both sides tells loading apart from getting an answer.
        QVERIFY(!loaded.installedPrinters());
        QVERIFY(loaded.isLoaded());

        runner::LoadedSpooler missing(QStringLiteral("tandiro_no_such_module"));
        QVERIFY(!missing.installedPrinters());
        QVERIFY(!missing.rawPrint("Anything", "Tandiro Receipt", "x"));
        QVERIFY(!missing.isLoaded());

        // Only beside the program: not found where the system's loader would look (this
        // program's library path holds it).
        runner::LoadedSpooler besideOnly(QStringLiteral("tandiro_cups"));
        QVERIFY(!besideOnly.installedPrinters());
        QVERIFY(!besideOnly.isLoaded());
    }

    // The CUPS layer and the app's helper over the channel, against a real scheduler.
    void rawJobsThroughAPrivateScheduler() {
        PrivateCups cups;
        if (!cups.ready()) {
            QSKIP(qPrintable("no private print scheduler here: " + cups.why()));
        }
        QVERIFY(cups.addRawQueue("Tandiro_Raw"));
        QVERIFY(cups.addRawQueue("Second_Queue"));
        // Declared after cups, like the registrar below, so these objects are gone before the
        // scheduler is stopped.
        runner::CupsSpooler direct(cups.socket());
        const auto names = direct.installedPrinters();
        QVERIFY(names);
        // Compared as sets, so the order in which the scheduler names its queues does not matter.
        QCOMPARE(QSet<QString>(names->begin(), names->end()),
                 (QSet<QString>{"Tandiro_Raw", "Second_Queue"}));

        // A name that is not installed starts no job.
        QVERIFY(!direct.rawPrint("Not_Installed", "Tandiro Receipt", "x"));
        QCOMPARE(cups.jobs(), QString());

        // Through the channel, as the app prints.
        engine::PluginRegistrar registrar("PrintSpoolerPlugin", &m_messenger, nullptr);
        // The plugin is registered on the messenger that init() gave to the helper, so from here
        // the helper's calls reach this scheduler.
        runner::registerPrintSpoolerPlugin(
            &registrar,
            std::make_shared<runner::LoadedSpooler>(QStringLiteral("tandiro_cups"), cups.socket(),
                                                    qEnvironmentVariable("TANDIRO_BIN")));
        QCOMPARE(listedDevices().size(), 2);
        const SavedPrinter printer = usbPrinter(QStringLiteral("Tandiro_Raw"));
        QVERIFY(presentNow(printer));
        const QByteArray receipt = everyByteValue();
        Awaited<bool> printed;
        UsbPrinterHelper::printBytes(printer, receipt, printed.completion());
        QVERIFY(printed.wait(10000));
        QVERIFY(printed.value());
        // The answer to the print call and the backend's file come from different processes, so
        // the file is polled for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(cups.output("Tandiro_Raw")), receipt, 10000);
    }

private:
    engine::BinaryMessenger m_messenger;
};

QTEST_GUILESS_MAIN(TestSpooler)
#include "test_spooler.moc"

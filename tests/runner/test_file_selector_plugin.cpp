/*
 * Drives the file selector plugin over its method channel within one process: the App side of a
 * messenger sends openFile or openFiles and the registered plugin answers. Every test but the last
 * replaces the dialog with a chooser that records the request in m_asked and answers at once with
 * m_answer, so arguments and results are checked without a window. The last test registers the
 * plugin with its own dialog and operates that dialog. Registration has to come before the first
 * call, and m_answer has to be set by then too, since the chooser reads it while handling the
 * request.
 */
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "engine/BinaryMessenger.h"
#include "engine/ChannelNames.h"
#include "engine/MethodChannel.h"
#include "engine/PluginRegistrar.h"
#include "runner/plugins/file_selector/FileSelectorPlugin.h"

using engine::Json;

class FileSelectorPluginTest : public QObject {
    Q_OBJECT

    engine::BinaryMessenger m_messenger;
    // The registrar and the channel take the address of m_messenger, so it has to stay declared
    // above them: members are built in order and destroyed in reverse.
    engine::PluginRegistrar m_registrar{"FileSelectorPlugin", &m_messenger, nullptr};
    engine::MethodChannel m_app{&m_messenger, QLatin1String(engine::channels::kFileSelector),
                                engine::BinaryMessenger::Side::App};
    QList<runner::FileSelectorRequest> m_asked;
    // init() does not reset this, so a test that depends on the answer sets it itself.
    QStringList m_answer;

    // Turns the asynchronous invoke into a blocking one: the callback fills the locals while
    // qWaitFor runs the event loop. After five seconds without a reply it warns and returns a
    // default response, leaving the verdict to the caller's checks.
    engine::MethodResponse call(const QString &method, const Json &args) {
        engine::MethodResponse response;
        bool done = false;
        m_app.invokeMethod(method, args, [&](const engine::MethodResponse &r) {
            response = r;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 5000)) {
            qWarning("no answer to %s", qPrintable(method));
        }
        return response;
    }

    void useFakeChooser() {
        runner::registerFileSelectorPlugin(&m_registrar,
                                           [this](const runner::FileSelectorRequest &request,
                                                  std::function<void(QStringList)> done) {
                                               // Recorded before the answer goes out, so m_asked
                                               // shows whether the plugin got as far as asking.
                                               m_asked << request;
                                               done(m_answer);
                                           });
    }

private Q_SLOTS:
    void init() { m_asked.clear(); }

    // The groups become one name filter each; what is not a plain extension stays out.
    void theGroupsBecomeFilters() {
        useFakeChooser();
        m_answer = {QStringLiteral("/pictures/logo.png")};
        const auto response =
            call("openFile", Json{{"acceptedTypeGroups",
                                   Json::array({Json{{"label", "Images"},
                                                     {"extensions", {"png", "jpg", "p*g", "../x"}}},
                                                Json{{"extensions", {"pdf"}}}})},
                                  {"initialDirectory", "/pictures"}});
        QVERIFY(response.ok());
        QVERIFY(response.value == Json("/pictures/logo.png"));
        QCOMPARE(m_asked.size(), 1);
        // Of the four extensions, "p*g" holds a wildcard and "../x" a path, so png and jpg alone
        // become patterns. The second group has no label and is named "Files".
        QCOMPARE(m_asked[0].nameFilters, (QStringList{"Images (*.png *.jpg)", "Files (*.pdf)"}));
        QCOMPARE(m_asked[0].initialDirectory, QStringLiteral("/pictures"));
        QVERIFY(!m_asked[0].multiple);
    }

    // An empty list from the chooser means cancelled, and the method decides how that looks to the
    // app: null for openFile, an empty array for openFiles.
    void answers_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancelled") << "openFile" << QStringList{} << "null";
        QTest::newRow("several") << "openFiles" << QStringList{"/a.png", "/b.png"}
                                 << R"(["/a.png","/b.png"])";
        QTest::newRow("several cancelled") << "openFiles" << QStringList{} << "[]";
    }
    void answers() {
        QFETCH(QString, method);
        QFETCH(QStringList, chosen);
        QFETCH(QString, expected);
        useFakeChooser();
        m_answer = chosen;
        // The arguments are JSON null, so these rows also check that both methods work without
        // options.
        const auto response = call(method, nullptr);
        QVERIFY(response.ok());
        QCOMPARE(QString::fromStdString(response.value.dump()), expected);
    }

    // A string stands where the list of groups belongs. The error has to come before the chooser
    // is reached, hence the check that m_asked stayed empty.
    void badArgumentsAreRefused() {
        useFakeChooser();
        const auto response = call("openFile", Json{{"acceptedTypeGroups", "images"}});
        QCOMPARE(int(response.kind), int(engine::MethodResponse::Kind::Error));
        QCOMPARE(response.errorCode, QStringLiteral("bad_arguments"));
        QVERIFY(m_asked.isEmpty());
    }

    // The real dialog: what the user accepts comes back, and closing it answers null.
    void theDialogAnswersOnce() {
        QTemporaryDir dir;
        const QString file = dir.filePath("logo.png");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("png");
        out.close();
        // Without a chooser argument the plugin shows its own dialog.
        runner::registerFileSelectorPlugin(&m_registrar);
        for (const bool accept : {true, false}) {
            engine::MethodResponse response;
            bool done = false;
            // Not sent through call(), which would block waiting for an answer that comes only
            // once the code below has worked the dialog.
            m_app.invokeMethod(
                "openFile",
                Json{{"initialDirectory", dir.path().toStdString()},
                     {"acceptedTypeGroups",
                      Json::array({Json{{"label", "Images"}, {"extensions", {"png"}}}})}},
                [&](const engine::MethodResponse &r) {
                    response = r;
                    done = true;
                });
            QFileDialog *dialog = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // The plugin creates the dialog, so it is looked up by object name among the
                    // top-level widgets. The cast passes a null through, and the wait goes on
                    // until a visible one turns up.
                    dialog = qobject_cast<QFileDialog *>([] {
                        for (QWidget *w : QApplication::topLevelWidgets()) {
                            if (w->objectName() == QLatin1String("FileSelectorDialog") &&
                                w->isVisible()) {
                                return w;
                            }
                        }
                        return static_cast<QWidget *>(nullptr);
                    }());
                    return dialog != nullptr;
                },
                5000));
            QCOMPARE(dialog->nameFilters(), QStringList{"Images (*.png)"});
            // Becomes null when the dialog is destroyed, which the raw pointer would not show. It
            // has to be taken while the dialog still exists.
            const QPointer<QFileDialog> gone(dialog);
            if (accept) {
                // Typed into the name field, as a user would.
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(QStringLiteral("logo.png"));
                // QFileDialog makes accept() protected, so the call goes through QDialog, where it
                // is public; being virtual, it still runs the file dialog's version.
                static_cast<QDialog *>(dialog)->accept();  // as the Open button does
            } else {
                dialog->reject();
            }
            QVERIFY2(QTest::qWaitFor([&] { return done; }, 5000), accept ? "accepted" : "rejected");
            QVERIFY(response.ok());
            // Only "logo.png" was typed, yet the full path is expected: the name is resolved
            // against initialDirectory. Json() is null, the answer for a closed dialog.
            QVERIFY(response.value == (accept ? Json(file.toStdString()) : Json()));
            QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), 5000);  // the dialog deletes itself
        }
    }
};

QTEST_MAIN(FileSelectorPluginTest)
#include "test_file_selector_plugin.moc"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "models/rules/KeyReaders.h"

// Server data is read through the rule library: a typed read of a JSON value whose kind was
// not checked throws on the first reply of another kind, and nothing catches it.
namespace {

struct UncheckedRead {
    QString file;
    int line;
    QString text;
};

// Typed reads whose kind is checked further away than the lines looked at, each with
// where the check is.
struct KnownCheck {
    const char *file;
    const char *fragment;
};
const KnownCheck kCheckedElsewhere[] = {
    // Entries the function built itself, with a text module_id and a flag allow.
    {"app/state/PermissionProvider.cpp", "e[\"module_id\"].get<std::string>()"},
    {"app/state/PermissionProvider.cpp", "(*entry)[\"allow\"].get<bool>()"},
    // The handshake's positive() check above.
    {"app/core/realtime/SocketIoClient.cpp", "open[\"pingInterval\"].get<std::int64_t>()"},
    {"app/core/realtime/SocketIoClient.cpp", "open[\"pingTimeout\"].get<std::int64_t>()"},
    // findText returns texts only.
    {"app/core/i18n/TranslationService.cpp", "found->get_ref<const std::string &>()"},
};

constexpr int kCheckWindow = 8;  // lines above a typed read where its kind check may stand

bool checkedElsewhere(const QString &file, const QString &text) {
    for (const KnownCheck &known : kCheckedElsewhere) {
        if (file == QLatin1String(known.file) && text.contains(QLatin1String(known.fragment))) {
            return true;
        }
    }
    return false;
}

// value("key", default) with a default that is no JSON value converts the stored value to
// the default's type, and throws when it is of another kind.
const QRegularExpression &typedDefaultPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("\\.value\\(\\s*\"[^\"]*\"\\s*,\\s*+(?!(?:Json|nlohmann::ordered_json|"
                       "ordered_json|json)\\s*(?:\\(\\)|::array\\(\\)|::object\\(\\)))[^)]"));
    return pattern;
}

// Every typed read in app/ outside the rule library that no kind check guards.
QList<UncheckedRead> uncheckedReads() {
    const QRegularExpression &typedDefault = typedDefaultPattern();
    static const QRegularExpression typedGet(QStringLiteral("(\\.|->)(get|get_ref)<"));
    static const QRegularExpression kindCheck(
        QStringLiteral("is_(string|boolean|number|number_integer|number_unsigned|number_float|"
                       "object|array)\\(\\)"));
    QList<UncheckedRead> found;
    const QString root = QStringLiteral(TANDIRO_SOURCE_DIR);
    QDirIterator it(root + QStringLiteral("/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString shown = path.mid(root.size() + 1);
        if (shown.startsWith(QLatin1String("app/models/rules/"))) {
            continue;  // the readers themselves
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            if (typedDefault.match(line).hasMatch()) {
                found.append({shown, i + 1, line.trimmed()});
                continue;
            }
            if (!typedGet.match(line).hasMatch() || checkedElsewhere(shown, line)) {
                continue;
            }
            bool checked = false;
            for (int j = qMax(0, i - kCheckWindow); j <= i && !checked; ++j) {
                checked = kindCheck.match(lines.at(j)).hasMatch();
            }
            if (!checked) {
                found.append({shown, i + 1, line.trimmed()});
            }
        }
    }
    return found;
}

using rules::Json;

}  // namespace

class UncheckedJsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noTypedReadOfUncheckedJson() {
        const QList<UncheckedRead> found = uncheckedReads();
        QStringList shown;
        for (const UncheckedRead &read : found) {
            shown << read.file + QLatin1Char(':') + QString::number(read.line) +
                         QStringLiteral(": ") + read.text;
        }
        QVERIFY2(found.isEmpty(),
                 qPrintable(QStringLiteral("read through rules::valueAt / the lenient readers:\n") +
                            shown.join(QLatin1Char('\n'))));
    }

    // The scan itself finds what it is for.
    void theScanSeesATypedDefault() {
        const QRegularExpression &typedDefault = typedDefaultPattern();
        QVERIFY(typedDefault.match(QStringLiteral("answer.value(\"status\", false)")).hasMatch());
        QVERIFY(typedDefault.match(QStringLiteral("a.value(\"n\", 0)")).hasMatch());
        QVERIFY(!typedDefault.match(QStringLiteral("a.value(\"data\", Json())")).hasMatch());
        QVERIFY(!typedDefault.match(QStringLiteral("a.value(\"rows\", Json::array())")).hasMatch());
    }

    // The lenient readers the socket handlers and the sign-in use, on every kind of value.
    void lenientKeyReaders_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<bool>("isTrue");
        QTest::addColumn<bool>("isYes");
        QTest::addColumn<QString>("text");  // "-" for none
        QTest::newRow("true") << "{\"k\":true}" << true << true << "-";
        QTest::newRow("false") << "{\"k\":false}" << false << false << "-";
        QTest::newRow("one") << "{\"k\":1}" << false << true << "1";
        QTest::newRow("one with a fraction") << "{\"k\":1.0}" << false << true << "1.0";
        QTest::newRow("zero") << "{\"k\":0}" << false << false << "0";
        QTest::newRow("two") << "{\"k\":2}" << false << false << "2";
        QTest::newRow("fraction") << "{\"k\":2.5}" << false << false << "2.5";
        QTest::newRow("text one") << "{\"k\":\"1\"}" << false << true << "1";
        QTest::newRow("text zero") << "{\"k\":\"0\"}" << false << false << "0";
        QTest::newRow("text") << "{\"k\":\"true\"}" << false << false << "true";
        QTest::newRow("null") << "{\"k\":null}" << false << false << "-";
        QTest::newRow("list") << "{\"k\":[true]}" << false << false << "-";
        QTest::newRow("object") << "{\"k\":{\"k\":true}}" << false << false << "-";
        QTest::newRow("missing") << "{\"j\":true}" << false << false << "-";
        QTest::newRow("no object") << "[{\"k\":true}]" << false << false << "-";
        QTest::newRow("a bare text") << "\"k\"" << false << false << "-";
    }
    void lenientKeyReaders() {
        QFETCH(QString, object);
        QFETCH(bool, isTrue);
        QFETCH(bool, isYes);
        QFETCH(QString, text);
        const Json value = Json::parse(object.toStdString());
        QCOMPARE(rules::isTrueAt(value, "k"), isTrue);
        QCOMPARE(rules::isYesAt(value, "k"), isYes);
        const std::optional<QString> read = rules::scalarText(rules::valueAt(value, "k"));
        QCOMPARE(read.value_or(QStringLiteral("-")), text);
    }
};

QTEST_APPLESS_MAIN(UncheckedJsonTest)
#include "test_unchecked_json.moc"

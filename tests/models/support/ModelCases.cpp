/*
 * Helpers for table-driven tests of JSON models. A test loads a fixture, changes it at given JSON
 * pointers with patched(), and compares the result with difference(), which names the first place
 * where two documents differ. The row builders fill the five columns that addColumns() declares,
 * either for input that must fail or for input that must be read and written back. Mistakes in a
 * case table stop the program at once through qFatal.
 */
#include "ModelCases.h"

#include <QDir>

namespace cases {

namespace {

QString fixturePath(const QString &relative) {
    return QDir(qEnvironmentVariable("TANDIRO_FIXTURES")).filePath(relative);
}

QString shown(const rules::Json &value) {
    return QString::fromStdString(rules::dump(value));
}

// Whole numbers of either sign are one kind; numbers with a fraction another.
int kind(const rules::Json &value) {
    // nlohmann's check is true for signed and unsigned values alike, which have separate type
    // numbers. 100 lies outside those numbers, so it cannot clash. Thus 1 and 1.0 still differ in
    // kind.
    if (value.is_number_integer()) {
        return 100;
    }
    return int(value.type());
}

}  // namespace

bool fixtureExists(const QString &relative) {
    return QFile::exists(fixturePath(relative));
}

// A file that cannot be opened gives a warning with the reason and an empty optional, so callers
// must check before use.
std::optional<rules::Json> loadFixture(const QString &relative) {
    QFile file(fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("fixture %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return std::nullopt;
    }
    return rules::decode(file.readAll());
}

// Returns an empty string for equal documents, otherwise the first difference found depth first.
// For {"a":[1,2]} against {"a":[1,3]} the path grows from "" to "/a" to "/a/1", giving "/a/1:
// expected 2, got 3".
QString difference(const rules::Json &expected, const rules::Json &actual, const QString &path) {
    const QString where = path.isEmpty() ? QStringLiteral("/") : path;
    if (kind(expected) != kind(actual)) {
        return where + QStringLiteral(": expected ") + shown(expected) + QStringLiteral(", got ") +
               shown(actual);
    }
    if (expected.is_object()) {
        auto e = expected.begin();
        auto a = actual.begin();
        // Members are paired by position, not looked up by name. Keys a, c against a, b, c
        // therefore report "expected key c, got key b" and not an extra key.
        for (; e != expected.end() && a != actual.end(); ++e, ++a) {
            if (e.key() != a.key()) {
                return where + QStringLiteral(": expected key ") + QString::fromStdString(e.key()) +
                       QStringLiteral(", got key ") + QString::fromStdString(a.key());
            }
            const QString diff =
                difference(*e, *a, path + QLatin1Char('/') + QString::fromStdString(e.key()));
            if (!diff.isEmpty()) {
                return diff;
            }
        }
        if (e != expected.end()) {
            return where + QStringLiteral(": missing key ") + QString::fromStdString(e.key());
        }
        if (a != actual.end()) {
            return where + QStringLiteral(": extra key ") + QString::fromStdString(a.key());
        }
        return QString();
    }
    if (expected.is_array()) {
        // Comparing sizes first keeps actual[i] below within range.
        if (expected.size() != actual.size()) {
            return where + QStringLiteral(": expected %1 elements, got %2")
                               .arg(expected.size())
                               .arg(actual.size());
        }
        for (size_t i = 0; i < expected.size(); ++i) {
            const QString diff =
                difference(expected[i], actual[i], path + QStringLiteral("/%1").arg(i));
            if (!diff.isEmpty()) {
                return diff;
            }
        }
        return QString();
    }
    if (shown(expected) != shown(actual)) {
        return where + QStringLiteral(": expected ") + shown(expected) + QStringLiteral(", got ") +
               shown(actual);
    }
    return QString();
}

// Works on its own copy, so the caller's fixture stays unchanged. Patches apply in order, and a
// later one sees the effect of those before it.
rules::Json patched(rules::Json json, const QString &pointer, const QString &value) {
    if (pointer.isEmpty()) {
        return json;
    }
    // Several patches at once: "/a|/b" with "1|<absent>".
    const QStringList pointers = pointer.split(QLatin1Char('|'));
    const QStringList values = value.split(QLatin1Char('|'));
    if (pointers.size() != values.size()) {
        qFatal("case has %d pointers and %d values", int(pointers.size()), int(values.size()));
    }
    for (qsizetype i = 0; i < pointers.size(); ++i) {
        const rules::Json::json_pointer at(pointers[i].toStdString());
        if (values[i] == QLatin1String("<absent>")) {
            // Removal goes through the parent, as an element cannot erase itself. For "/a" the
            // parent is the document itself. at() throws if the parent does not exist.
            json.at(at.parent_pointer()).erase(at.back());
            continue;
        }
        const auto parsed = rules::decode(values[i].toUtf8());
        if (!parsed) {
            qFatal("case value is no JSON: %s", qPrintable(values[i]));
        }
        // Indexing by pointer creates an object member that is not there yet, so a patch can add a
        // key as well as replace one.
        json[at] = *parsed;
    }
    return json;
}

// The order here must match the order in which failsAt() and readsAs() stream their values,
// because Qt matches them by position.
void addColumns() {
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("errorKey");
    QTest::addColumn<QString>("outPointer");
    QTest::addColumn<QString>("written");
}

// Leaves the two output columns empty, while readsAs() leaves the error key empty instead.
void failsAt(const char *name, const char *pointer, const QString &value, const char *errorKey) {
    QTest::newRow(name) << QString::fromUtf8(pointer) << value << QString::fromUtf8(errorKey)
                        << QString() << QString();
}

void readsAs(const char *name, const char *pointer, const QString &value, const char *outPointer,
             const QString &written) {
    QTest::newRow(name) << QString::fromUtf8(pointer) << value << QString()
                        << QString::fromUtf8(outPointer) << written;
}

// Turns plain text into a JSON string with quotes and escapes, ready to be used as a value for
// patched().
QString quoted(const char *text) {
    return QString::fromStdString(rules::dump(rules::Json(text)));
}

}  // namespace cases

/*
 * Probes SQLite with a throwaway in-memory connection and keeps the outcome in a flag in the app
 * container.
 */
#include "core/base/SqliteEngine.h"

#include <QSqlDatabase>
#include <QSqlError>

#include "core/container/ProviderContainer.h"

namespace {
const Provider<bool> sqliteLoaded{"sqliteEngine", [] { return new bool(false); }};

bool &loadedFlag() {
    return *appContainer().read(sqliteLoaded);
}
}  // namespace

bool SqliteEngine::loaded() {
    return loadedFlag();
}

bool SqliteEngine::load(QString *error) {
    const QString connection = QStringLiteral("tandiro-sqlite-probe");
    bool ok = false;
    {
        // Scoped so that db is gone before removeDatabase, which would otherwise warn that the
        // connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName(), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ok = db.open();
        if (!ok && error != nullptr) {
            *error = db.lastError().text();
            if (error->isEmpty()) {
                *error = QStringLiteral("the SQLite driver is not available");
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // Once true it stays true; a later failed load still returns false itself.
    loadedFlag() = loadedFlag() || ok;
    return ok;
}

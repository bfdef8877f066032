#include "core/base/SqliteEngine.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace {
bool g_loaded = false;
}  // namespace

bool SqliteEngine::loaded() {
    return g_loaded;
}

bool SqliteEngine::load(QString *error) {
    const QString connection = QStringLiteral("tandiro-sqlite-probe");
    bool ok = false;
    {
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
    g_loaded = g_loaded || ok;
    return ok;
}

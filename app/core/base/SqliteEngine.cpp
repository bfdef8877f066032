#include "core/base/SqliteEngine.h"

#include <QSqlDatabase>
#include <QSqlError>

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
    return ok;
}

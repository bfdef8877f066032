#pragma once

#include <QString>

// The process's database engine: SQLite through Qt's QSQLITE driver.
class SqliteEngine {
public:
    static QString driverName() { return QStringLiteral("QSQLITE"); }

    // Loads the engine by opening an in-memory database and closing it at once, so a
    // missing or broken driver shows at start-up rather than at the first real use.
    // False, with the reason in error, when it cannot be opened.
    static bool load(QString *error);
    // True once a load succeeded: SQLite is the process's database engine.
    static bool loaded();
};

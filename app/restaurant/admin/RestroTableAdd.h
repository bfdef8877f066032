#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "models/RestaurantModels.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The tables of the current business: a row per table with its seats, a new table with a
// proposed label, a table renamed or re-seated, and a table deleted after a question.
class RestroTableAdd final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestroTableAdd)

public:
    explicit RestroTableAdd(QWidget *parent = nullptr);

    bool isLoadingTables() const { return m_isLoadingTables; }
    bool hasLoadedTables() const { return m_hasLoadedTables; }

    // The label a new table gets: the last table's label counted on (digits as a number,
    // letters as a letter run), else "Table - " and a letter; never one a table carries.
    static QString _nextTableLabel(const QList<RestrotableDatum> &tables);
    // A run of letters to its successor, in capitals: "AZ" -> "BA", "ZZ" -> "AAA".
    static QString _nextAlphaLabel(const QString &run);

    void _loadTables(bool force = false);

private:
    void rebuild();
    QWidget *_buildTableRow(const RestrotableDatum &table);
    void _showAddTableSheet();
    void _showEditTableSheet(const RestrotableDatum &table);
    void _showDeleteTableSheet(const RestrotableDatum &table);
    // The add and edit sheets: one form, told apart by the table edited.
    void showTableSheet(const std::optional<RestrotableDatum> &table);

    bool m_isLoadingTables = false;
    bool m_hasLoadedTables = false;
    QStackedWidget *m_body = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

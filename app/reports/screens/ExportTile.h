#pragma once

#include <QWidget>

#include <functional>

#include "reports/rules/ExportJobs.h"

class QPushButton;

// One export job in the manager's list: its format, name and times, the period and bill
// count, and what can be done with it: open and save once it is ready, its progress while
// it runs, "Failed" with the reason, or the status the server gave. Its look comes from
// listStyle() set on a widget around the tiles.
class ExportTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportTile)
public:
    ExportTile(const ExportItem &item, bool downloading, std::function<void()> open,
               std::function<void()> save, QWidget *parent = nullptr);

    // The tiles' badges, tags and buttons, for the style sheet of the list holding them.
    static QString listStyle();

    qint64 jobId() const { return m_id; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *saveButton() const { return m_save; }

private:
    qint64 m_id;
    QPushButton *m_open = nullptr;
    QPushButton *m_save = nullptr;
};

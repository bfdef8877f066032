#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

#include "models/ExportFile.h"
#include "models/ExportHistoryModel.h"
#include "reports/rules/ExportJobs.h"

class AddBusinesProvider;
class BlockColumn;
class ExportTile;
class LoadFailed;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// "Export & Download Manager": the export jobs of one bill type, searched and narrowed to
// a format, polled while some still run; a new export through "+", and a finished file
// opened in the viewer or the desktop's spreadsheet program, or saved into Downloads.
class ExportDownloadManagerPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportDownloadManagerPage)
public:
    explicit ExportDownloadManagerPage(QString billType, QWidget *parent = nullptr);
    ~ExportDownloadManagerPage() override;

    QString billType() const { return m_billType; }
    std::optional<ExportFormat> filter() const { return m_filter; }
    const QSet<qint64> &downloadsRunning() const { return m_downloading; }

    // The job list's date texts.
    static QString _fmtDate(const QDate &date) { return exporttexts::_fmtDate(date); }
    static QString _fmtShortDate(const QDate &date) { return exporttexts::_fmtShortDate(date); }
    static QString _fmtNumericDate(const QDate &date) { return exporttexts::_fmtNumericDate(date); }
    static QString _fmtApiDate(const QDate &date) { return exporttexts::_fmtApiDate(date); }
    static QString _fmtDownloaded(const std::optional<QString> &text) {
        return exporttexts::_fmtDownloaded(text);
    }

    QList<ExportItem> _visibleItems() const;
    bool _hasInProgress() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _loadHistory(bool silent = false);
    void _syncPolling();
    void _onScroll();
    void _onSearchChanged(const QString &text);
    void _openNewExportSheet();
    void _download(const ExportItem &item, bool open);
    void _saveBytes(const QByteArray &bytes, const QString &name, bool isPdf);
    void _openExcelExternally(const ExportFile &file);
    void setFilter(std::optional<ExportFormat> filter);
    // `placeNow` false: the tiles made go in place on the next turn (placeMadeTiles).
    void redraw(bool placeNow = true);
    // Each listed job's item, made again only when its row changed.
    void refreshItems();
    static QString tileStamp(const ExportItem &item);
    ExportTile *makeTile(const ExportItem &item, bool downloading);
    static void retire(ExportTile *tile);
    // The last redraw's tiles put in place, those they replace gone.
    void placeMadeTiles();
    void placeTiles(const QList<QWidget *> &order);
    void placeAddButton();

    struct DrawnTile {
        QPointer<ExportTile> tile;
        QString stamp;  // what the tile shows, to tell a changed job
        bool downloading = false;
        quint64 pass = 0;  // the last redraw that showed it
    };
    struct HeldItem {
        Export row;
        ExportItem item;
        QString stamp;
    };

    QString m_billType;
    AddBusinesProvider *m_provider;
    QTimer m_redrawLater;
    QTimer m_debounce;
    std::optional<ExportFormat> m_filter;
    QSet<qint64> m_downloading;
    std::optional<QString> m_polledSearch;  // the search the running poll reloads with

    QLineEdit *m_search = nullptr;
    QPushButton *m_clearSearch = nullptr;
    QList<std::pair<std::optional<ExportFormat>, QPushButton *>> m_chips;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_empty = nullptr;
    LoadFailed *m_failed = nullptr;
    QWidget *m_loadingMore = nullptr;
    BlockColumn *m_tiles = nullptr;
    QHash<qint64, DrawnTile> m_drawn;
    QList<QPointer<ExportTile>> m_spares;  // tiles of a job listed twice
    QTimer m_placeLater;
    QList<QPointer<QWidget>> m_placing;     // the last redraw's tiles, in order
    QList<QPointer<ExportTile>> m_leaving;  // tiles to go once those stand
    quint64 m_pass = 0;
    QHash<qint64, HeldItem> m_items;
    QDate m_itemsDay;  // the day the held items' texts were made on ("Today, ...")
    QPushButton *m_add = nullptr;
};

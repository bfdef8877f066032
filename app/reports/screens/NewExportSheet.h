#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

#include "reports/rules/ExportJobs.h"

class AddBusinesProvider;
class LoadFailed;
class QComboBox;
class QLabel;
class QPushButton;

// "New Export": a period and a file format for an export of one bill type. While the
// choices change it previews how many bills the export would hold, and it lets the user
// ask only for an export that holds some. Closes its route with true once the server took
// the request.
class NewExportSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewExportSheet)
public:
    explicit NewExportSheet(QString billType, QWidget *parent = nullptr);

    ExportRange period() const { return m_period; }
    std::optional<ExportFormat> format() const { return m_format; }
    bool previewRunning() const { return m_previewRunning; }
    std::optional<qint64> previewCount() const { return m_previewCount; }
    // Why the latest preview gave no count, shown under the button with Retry.
    const std::optional<QString> &previewFailure() const { return m_previewFailure; }
    // The action button's label as the table of conditions gives it.
    QString buttonLabel() const;

    std::optional<std::pair<QDate, QDate>> _resolvedDates() const;
    static QString _labelFor(ExportRange period);

private:
    AddBusinesProvider *_provider() const { return m_provider; }
    void _onRangeTap(ExportRange period);
    void _pickCustomDates();
    void _fetchPreview();
    void _submit();
    QPushButton *_rangeChip(ExportRange period);
    QWidget *_dateField(const QString &label, const QString &name);
    void finish(bool requested);
    void redraw();

    QString m_billType;
    AddBusinesProvider *m_provider;
    ExportRange m_period = ExportRange::today;
    std::optional<QDate> m_customStart;
    std::optional<QDate> m_customEnd;
    std::optional<ExportFormat> m_format;
    bool m_previewRunning = false;
    std::optional<qint64> m_previewCount;
    std::optional<QString> m_previewFailure;
    int m_previewRequest = 0;
    bool m_submitting = false;

    QLabel *m_resolvedLabel = nullptr;
    QList<std::pair<ExportRange, QPushButton *>> m_chips;
    QWidget *m_customRow = nullptr;
    QLabel *m_fromText = nullptr;
    QLabel *m_toText = nullptr;
    QComboBox *m_formatBox = nullptr;
    QPushButton *m_action = nullptr;
    LoadFailed *m_previewFailed = nullptr;
};

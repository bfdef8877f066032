#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/async/Completion.h"
#include "models/LabelPrinterListModel.h"

class QScrollArea;
class QVBoxLayout;

// "Select Label Printer": the settings the caller has loaded; a tap makes that one the
// default and closes with it. One selection at a time.
class LabelSettingPickerSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelSettingPickerSheet)
public:
    LabelSettingPickerSheet(qint64 businessId, QWidget *parent = nullptr);

    // Completes with the chosen setting, or none when the sheet is dismissed.
    static void show(QWidget *context, qint64 businessId, Completion<std::optional<Setting>> done);

    const qint64 businessId;
    std::optional<qint64> selecting() const { return m_selecting; }
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    void rebuild();
    void pick(const Setting &setting);
    void maybeLoadMore();

    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    std::optional<qint64> m_selecting;
};

#pragma once

#include <QWidget>

#include "models/LabelPrinterListModel.h"
#include "ui/ScreenKeys.h"

class QVBoxLayout;

// "Printer Setting": one saved label setting, read only, with "Open in designer" and, for
// a setting that is not the default, "Make default".
class LabelPrinterDetailScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelPrinterDetailScreen)
public:
    LabelPrinterDetailScreen(qint64 id, qint64 businessId, Setting setting,
                             MoreLabelTargetResolver resolver, QWidget *parent = nullptr);

    const qint64 id;
    const qint64 businessId;
    const Setting handed;
    const MoreLabelTargetResolver resolver;

    // The setting on show: the opened one of this id, else the one the list handed over.
    Setting shown() const;
    // The number of design elements a stored design holds: 0 unless it is an object with
    // an elements array.
    static int elementCount(const rules::Json &design);

Q_SIGNALS:
    void rebuilt();

private:
    void load();
    void rebuild();

    QVBoxLayout *m_content = nullptr;
    QWidget *m_progress = nullptr;
};

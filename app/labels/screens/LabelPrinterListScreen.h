#pragma once

#include <QWidget>

#include "models/LabelPrinterListModel.h"
#include "ui/ScreenKeys.h"

class QScrollArea;
class QVBoxLayout;

// "Label Printer Settings": the business's saved label settings, 20 a page, each with
// "Set default", a tap that opens its detail, and "+ New setting" for the designer.
class LabelPrinterListScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelPrinterListScreen)
public:
    LabelPrinterListScreen(qint64 businessId, MoreLabelTargetResolver resolver,
                           QWidget *parent = nullptr);

    const qint64 businessId;
    const MoreLabelTargetResolver resolver;

    QScrollArea *scrollArea() const { return m_scroll; }
    // Page 1 again.
    void reload();

Q_SIGNALS:
    void rebuilt();

private:
    void rebuild();
    void openDetail(const Setting &setting);
    void openDesigner();
    void setDefault(qint64 id);
    void maybeLoadMore();

    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

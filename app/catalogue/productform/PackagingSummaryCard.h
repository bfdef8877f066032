#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The product form's card for the packaging of a batch-tracked product: the base unit,
// the number of configured levels and a settings button that opens the editor.
class PackagingSummaryCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackagingSummaryCard)

public:
    PackagingSummaryCard(
        const QString &baseUnit, int layerCount, std::function<void()> onTap,
        const QString &title = QStringLiteral("Packaging Capacity & Configurations"),
        QWidget *parent = nullptr);

    QString baseUnitText() const;
    QString layersText() const;

private:
    QWidget *_summaryRow(const QString &label, const QString &value, QLabel **valueLabel);

    QLabel *m_baseUnit = nullptr;
    QLabel *m_layers = nullptr;
};

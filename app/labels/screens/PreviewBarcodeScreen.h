#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/async/Completion.h"
#include "labels/LabelDesign.h"
#include "labels/LabelTarget.h"
#include "models/LabelPrinterListModel.h"
#include "models/MyBusinessModel.h"
#include "models/StockListModel.h"
#include "printing/SavedPrinter.h"

class QVBoxLayout;

// The second step of barcode stickers: each chosen product's sticker drawn from the
// business's default label setting, its business name and price switches, the gap, the
// label printer, and one bar that prints every sticker of every product.
class PreviewBarcodeScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewBarcodeScreen)
public:
    PreviewBarcodeScreen(std::optional<MybusinessDatum> business, QHash<qint64, int> stickerCounts,
                         QHash<qint64, QString> stickerCodes, QList<StockRow> items,
                         QWidget *parent = nullptr);

    const std::optional<MybusinessDatum> business;
    const QHash<qint64, int> stickerCounts;
    const QHash<qint64, QString> stickerCodes;
    const QList<StockRow> items;

    // --- State
    bool isPrinting = false;
    int selectedIndex = 0;
    QHash<qint64, bool> showBusinessName;
    QHash<qint64, bool> showMrpPrice;
    std::optional<double> gapOverride;
    QHash<qint64, QString> fallbackCodes;
    std::optional<QString> printerName;
    std::optional<QString> printerAddress;

    // --- Label values
    LabelData _labelData(const StockListDatum &item);
    QString _getBarcode(const StockListDatum &item);
    QString _fallbackBarcode(const StockListDatum &item, qint64 key);
    bool _getShowBusinessName(qint64 key) const { return showBusinessName.value(key, true); }
    bool _getShowMrpPrice(qint64 key) const { return showMrpPrice.value(key, true); }
    // Gives the design room for the business name and the price when a product's switch
    // shows one that the design has no text for (stickers::addSwitchedValues); one design
    // serves every sticker of the run, so the bands follow the switches of all items.
    bool _addSwitchedValues(LabelDesign &design) const;
    double _effectiveGap(const Setting *setting) const;
    double _currentGap() const;
    qint64 _businessId() const;
    QList<StockRow> _selectedItems() const { return items; }
    int countOf(const StockListDatum &item) const;
    int totalStickers() const;

    // --- Printing
    void _loadAssignedPrinter(Completion<> done = {});
    void _changePrinter();
    void _handlePrint();
    void _printWithLabelPrinter(const QList<StockRow> &products);
    void _runLabelPrint(const SavedPrinter &printer, const QList<StockRow> &products,
                        const Setting &setting);
    void _showNoLabelPrinterDialog();
    void _openPrinterSettings();
    void _snack(const QString &text);

    // A step of the gap buttons, for the row's minus (-0.1) and plus (+0.1).
    void stepGap(double delta);
    void selectTab(int index);

Q_SIGNALS:
    void rebuilt();
    // After a print run ended, whatever its outcome.
    void printFinished(bool ok);
    void printerLoaded();

private:
    void rebuild();
    QWidget *buildContent();
    QWidget *tabsRow(QWidget *parent);
    QWidget *printerCard(QWidget *parent);
    QWidget *previewCard(const StockListDatum &item, QWidget *parent);
    QWidget *customizationCard(const StockListDatum &item, QWidget *parent);
    QWidget *printBar(QWidget *parent);

    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_content;
};

#pragma once

#include <QWidget>

#include <optional>

#include "models/StockListModel.h"

class AddBusinesProvider;
class FormTextField;
class QLabel;
class TextEditingController;
template <class T>
class AutoCompleteField;
struct ProductAutocompDatum;

// "Sale Price Update": changes the price of one cart line, or of one of its batches, in
// the business state's cart and recomputes the subtotal. The sale and the purchase editors
// open it; its heading follows the price mode.
class PriceBottomSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PriceBottomSheet)

public:
    // position: the line among the cart's lines when the sheet opened.
    PriceBottomSheet(qsizetype position, StockRow row, const Batch *batch,
                     QWidget *parent = nullptr);

    TextEditingController *nameController() const { return m_name; }
    TextEditingController *priceController() const { return m_price; }
    // Runs the checks, writes the price and closes; false when a check refused.
    bool save();
    // The refusal shown under the name and under the price, empty for none.
    QString nameError() const;
    QString priceError() const;

    // The price text the sheet opens with: a whole number, halves away from zero; 0 when
    // the price is missing; empty when it cannot be read.
    static QString openingPrice(const std::optional<QString> &priceText);
    // The price field's check: blank, not a number, below 1.
    static std::optional<QString> priceRefusal(const QString &text);

private:
    void fill();
    // Where the sheet's row stands among the cart's lines now; none when it left.
    std::optional<qsizetype> currentPosition() const;

    AddBusinesProvider &m_business;
    qsizetype m_position;
    StockRow m_row;
    std::optional<QString> m_batchNumber;
    bool m_forBatch = false;
    TextEditingController *m_name;
    TextEditingController *m_price;
    AutoCompleteField<ProductAutocompDatum> *m_nameField = nullptr;
    QLabel *m_nameError = nullptr;
    FormTextField *m_priceField = nullptr;
};

/*
 * Lets the user set a new price for one cart line or one batch, starting from the price the cart
 * holds now. The constructor only builds the widgets; fill() puts in the values on the next turn
 * of the event loop. Saving follows a fixed order: both field checks, a fresh search for the row
 * among the cart's lines, the write, the subtotal, then closing the route. The name must not be
 * blank, but the price is the value that gets written.
 */
#include "billing/PriceBottomSheet.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "billview/figures/BillFigures.h"
#include "components/AutoCompleteField.h"
#include "components/HeadingTextFormField.h"
#include "components/TextEditingController.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "models/PrpductAutocompleteListModel.h"
#include "state/AddBusinesProvider.h"
#include "ui/NavRoute.h"

namespace {

// Falls back to product_name only when name is absent; a name that is present but empty is used as
// it stands. The suggestion list and the text put in the field after a choice both come from here,
// so they agree.
QString priceSheetSuggestionText(const ProductAutocompDatum &item) {
    return item.name ? *item.name : item.product_name.value_or(QString());
}

}  // namespace

// "99.50" opens as 100 and " 12.4 " as 12. Missing text is read as "0", while unreadable text
// leaves the field empty for the user to fill.
QString PriceBottomSheet::openingPrice(const std::optional<QString> &priceText) {
    // The view points into a temporary string that lives until the end of this statement, so the
    // parse must stay in the same expression. A view kept in a variable of its own would dangle.
    const std::optional<Decimal> price =
        Decimal::parse(QStringView(priceText.value_or(QStringLiteral("0"))).trimmed());
    return price ? price->rounded(0).toString() : QString();
}

// The order of the tests picks the message, so blank text is told apart from text that is no
// number. "0.99" is refused, "1" passes, and nullopt means accepted.
std::optional<QString> PriceBottomSheet::priceRefusal(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return TranslateX::tr(QStringLiteral("salereq"));
    }
    const std::optional<Decimal> price = Decimal::parse(trimmed);
    if (!price) {
        return TranslateX::tr(QStringLiteral("validsale"));
    }
    if (*price < Decimal::fromWhole(1)) {
        return QStringLiteral("Sale price must be at least 1");
    }
    return std::nullopt;
}

// A null batch means the sheet edits the whole line. Otherwise only the batch's number is copied,
// so the pointer need not stay valid after construction.
PriceBottomSheet::PriceBottomSheet(qsizetype position, StockRow row, const Batch *batch,
                                   QWidget *parent)
    : QWidget(parent),
      m_business(*appContainer().read(addBusinesProvider)),
      m_position(position),
      m_row(std::move(row)),
      m_forBatch(batch != nullptr) {
    setObjectName(QStringLiteral("PriceBottomSheet"));
    if (batch) {
        m_batchNumber = batch->batch_number;
    }
    m_name = new TextEditingController({}, this);
    m_price = new TextEditingController({}, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);
    auto *handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(QStringLiteral("background:#C9C9D6;border-radius:2px"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *title = new QLabel(m_forBatch ? QStringLiteral("Sale Price Update (#") +
                                              m_batchNumber.value_or(QString()) + QLatin1Char(')')
                                        : QStringLiteral("Sale Price Update"),
                             this);
    title->setObjectName(QStringLiteral("priceSheetTitle"));
    // A batch number is free text, and QLabel would otherwise guess the format and could read
    // markup in it as rich text.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);

    AutoCompleteField<ProductAutocompDatum>::Params name;
    name.label = TranslateX::tr(QStringLiteral("productname"));
    name.controller = m_name;
    name.itemLabel = priceSheetSuggestionText;
    name.validator = [](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty()) {
            return TranslateX::tr(QStringLiteral("enterpname"));
        }
        return std::nullopt;
    };
    name.onSelected = [this](const ProductAutocompDatum &item) {
        m_name->setText(priceSheetSuggestionText(item));
    };
    // The completion's bool is not looked at: the list handed on is whatever suggestions the
    // business state holds by then.
    name.onSearch = [this](const QString &text,
                           Completion<AutoCompleteResult<ProductAutocompDatum>> done) {
        m_business.Product_autocomplete(text, this, Completion<bool>(this, [this, done](bool) {
                                            done({m_business.productSuggestions(), QString()});
                                        }));
    };
    m_nameField = new AutoCompleteField<ProductAutocompDatum>(std::move(name), this);
    m_nameField->setObjectName(QStringLiteral("priceSheetName"));
    column->addWidget(m_nameField);
    m_nameError = new QLabel(this);
    m_nameError->setObjectName(QStringLiteral("priceSheetNameError"));
    m_nameError->setStyleSheet(QStringLiteral("color:#E53935;font-size:12px"));
    m_nameError->hide();
    column->addWidget(m_nameError);

    HeadingTextFormField::Params price;
    price.headingtext = TranslateX::tr(m_business.isSaleMode() ? QStringLiteral("saleprice")
                                                               : QStringLiteral("purchaseprice"));
    price.type = KeyboardType::Number;
    price.textInputAction = TextInputAction::Done;
    price.validator = &PriceBottomSheet::priceRefusal;
    auto *priceField = new HeadingTextFormField(m_price, price.headingtext, std::move(price), this);
    priceField->setObjectName(QStringLiteral("priceSheetPrice"));
    // The inner field is kept, not the wrapper with the heading, because save() and priceError()
    // ask it for the check and its message.
    m_priceField = priceField->field();
    column->addWidget(priceField);

    auto *saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("priceSheetSave"));
    saveButton->setFixedHeight(40);
    saveButton->setMinimumWidth(160);
    saveButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-radius:10px;background:#3F51B5;color:white;font-weight:600}"));
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(saveButton, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Both controllers stay empty until this runs. With the sheet as the timer's context, the call
    // is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, &PriceBottomSheet::fill);
}

void PriceBottomSheet::fill() {
    m_name->setText(m_row->product_name.value_or(QString()));
    if (m_forBatch) {
        Decimal price;
        for (const Batch &batch : m_row->batches) {
            // The batch is found again by number; if two share it, the first one wins. A batch
            // price of 45.50 shows as 46, as on the line's path.
            if (batch.batch_number == m_batchNumber) {
                price = batch.selectedPrice.value_or(Decimal());
                break;
            }
        }
        m_price->setText(price.rounded(0).toString());
    } else {
        m_price->setText(openingPrice(m_business.priceText(*m_row)));
    }
}

// The label is also where the refusal is kept: save() empties it once the name passes, so its text
// is right even while it is hidden.
QString PriceBottomSheet::nameError() const {
    return m_nameError->text();
}

QString PriceBottomSheet::priceError() const {
    return m_priceField->errorText().value_or(QString());
}

// The opening position is tried first, so among equal rows the one the sheet was opened for is
// preferred. If it opened at 2 and a line above has since been removed, the search finds the row
// at 1.
std::optional<qsizetype> PriceBottomSheet::currentPosition() const {
    const QList<StockRow> lines = m_business.billItems();
    if (m_position >= 0 && m_position < lines.size() && lines.at(m_position) == m_row) {
        return m_position;
    }
    // The lines moved while the sheet was open: only this sheet's row may change.
    const qsizetype now = lines.indexOf(m_row);
    return now >= 0 ? std::optional<qsizetype>(now) : std::nullopt;
}

bool PriceBottomSheet::save() {
    const bool nameOk = m_nameField->field()->validate();
    m_nameError->setText(nameOk ? QString() : TranslateX::tr(QStringLiteral("enterpname")));
    m_nameError->setVisible(!nameOk);
    // Runs even when the name has failed, so a user with two wrong fields sees both messages at
    // once.
    const bool priceOk = m_priceField->validate();
    if (!nameOk || !priceOk) {
        return false;
    }
    const QString price = m_price->text().trimmed();
    // A row that has left the cart is not written, yet the subtotal is still recomputed and the
    // sheet still closes with true.
    if (const std::optional<qsizetype> position = currentPosition()) {
        if (m_forBatch) {
            m_business.updateBatchSalePrice(*position, m_batchNumber.value_or(QString()), price);
        } else {
            // The text goes on as typed apart from the trimming: rounding to a whole number
            // happens only when the sheet opens, so 12.75 can be saved.
            m_business.updateSalePrice(*position, price);
        }
    }
    // Has to follow the write, or the subtotal would still be made from the old price.
    m_business.recalculateSubtotal();
    if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
    return true;
}

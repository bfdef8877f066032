/*
 * Builds a scrolling page with one card per batch row. The rows live in the shared
 * AddBusinesProvider, while error texts and labels stay in the page. Typed, picked and unit
 * changes go through the provider's editBatch, and its changed signal comes back here, where the
 * cards are rebuilt if the shape text of the rows differs. openSteps has to run first, since it
 * settles the packaging levels, fills in the rows and sets m_ready. Adding validates all rows,
 * then either closes with true or sends the batches of the stock item and waits for the answer.
 */
#include "catalogue/productform/AddBatchPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/productform/ProductFormColours.h"
#include "catalogue/productform/ProductFormInputs.h"
#include "catalogue/productform/ProductFormText.h"
#include "catalogue/productform/ProductLevelRules.h"
#include "catalogue/productform/ProductPagesKit.h"
#include "catalogue/productform/ProductSavePayload.h"
#include "components/DecimalInputFormatter.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/Util.h"

namespace {

// Gives a null QDate when the text cannot be read. Callers test isValid, so an empty or unreadable
// text counts as no date, not as an early one.
QDate batchPageDate(const QString &text) {
    return productform::readAsOfDate(text).value_or(QDate());
}

// What decides the cards: rows, their price rows and units; typed texts do not.
QString batchShape(const QList<BatchEntry> &rows) {
    // Row r1 without dates and with one price row v1 on unit 7 gives "r1[||v1:7]"; choosing unit 9
    // gives "r1[||v1:9]" and so new cards. The dates belong in it because a date field takes its
    // text when the card is built, so a picked date shows through a rebuild. With typed texts in
    // it, each keystroke would replace the field being typed in.
    QString shape;
    for (const BatchEntry &row : rows) {
        shape += row.key + u'[' + row.mfgDate + u'|' + row.expDate;
        for (const PackagingVariant &variant : row.variants) {
            shape +=
                u'|' + variant.key + u':' +
                (variant.unit && variant.unit->id ? QString::number(*variant.unit->id) : QString());
        }
        shape += u']';
    }
    return shape;
}

}  // namespace

AddBatchPage::AddBatchPage(std::optional<QList<BatchEntry>> rows, StockRow stockItem,
                           QWidget *parent)
    : QWidget(parent), m_incoming(std::move(rows)), m_stock(std::move(stockItem)) {
    setObjectName(QStringLiteral("AddBatchPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#AddBatchPage { background: #F4F6FA; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto back = [this] {
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->maybePop();
        }
    };
    column->addWidget(productpages::pageHeader(QStringLiteral("Add Batch"), back, this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("batchPageBody"));
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(16, 12, 16, 16);
    list->setSpacing(12);
    auto *cards = new QWidget(body);
    m_cards = new QVBoxLayout(cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(12);
    list->addWidget(cards);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(new MaterialIcon(QStringLiteral("add"), 18, QColor(0x33, 0x6F, 0xBF)));
    auto *addText = new QLabel(QStringLiteral("Add Manually"));
    addText->setStyleSheet(QStringLiteral("color: #336FBF; font-weight: 600;"));
    addRow->addWidget(addText);
    addRow->addStretch(1);
    auto *addContent = new QWidget;
    addContent->setLayout(addRow);
    auto *add = new Tappable(
        addContent, [this] { _addBatchCard(); }, body);
    add->setObjectName(QStringLiteral("addBatchManually"));
    list->addWidget(add);
    list->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("batchFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(footer, [] {
        return productcolours::bar(QStringLiteral("batchFooter"), QStringLiteral("top"));
    });
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 10, 16, 10);
    m_footer = new QLabel(footer);
    m_footer->setObjectName(QStringLiteral("batchCount"));
    ThemePalette::followStyle(m_footer, [] {
        return QStringLiteral("font-size: 14px; font-weight: 600; color: %1;")
            .arg(productcolours::ink());
    });
    footerRow->addWidget(m_footer, 1);
    auto *done = new QPushButton(QStringLiteral("Add"), footer);
    done->setObjectName(QStringLiteral("addBatches"));
    done->setMinimumWidth(120);
    connect(done, &QPushButton::clicked, this, [this] { _onAdd(); });
    footerRow->addWidget(done);
    column->addWidget(footer);

    connect(state(), &AddBusinesProvider::changed, this, [this] {
        // Until openSteps has set m_ready the cards are left alone, so a change of the packaging
        // levels made there does not build cards from rows that are not settled yet.
        if (m_ready && batchShape(state()->batches()) != m_shape) {
            rebuild();
        }
        m_footer->setText(footerText());
    });
    QTimer::singleShot(0, this, &AddBatchPage::openSteps);
}

QList<BatchEntry> AddBatchPage::rowsForStockItem(const StockListDatum &stock) {
    return productlevels::batchRowsFromStored(stock, productlevels::seedLevelsFromStock(stock));
}

AddBusinesProvider *AddBatchPage::state() const {
    return appContainer().read(addBusinesProvider);
}

// The levels that new rows and cards are made from. With a stock item they come from m_own, so the
// business state's packaging is not touched; the batches go to the provider in both modes.
const QList<PackagingVariant> &AddBatchPage::_activePackaging() const {
    return m_stock ? m_own : state()->packagingVariants();
}

// The levels must be settled before rows are synced or created, as both steps read
// _activePackaging. Without incoming rows, or with an empty list, the page starts on one blank
// row.
void AddBatchPage::openSteps() {
    if (m_stock) {
        m_own = productlevels::seedLevelsFromStock(*m_stock);
        productlevels::dedupeByUnit(m_own);
    } else {
        QList<PackagingVariant> levels = state()->packagingVariants();
        if (productlevels::dedupeByUnit(levels)) {
            state()->setPackagingVariants(levels);
        }
    }
    QList<BatchEntry> rows;
    if (m_incoming && !m_incoming->isEmpty()) {
        for (const BatchEntry &row : *m_incoming) {
            rows.append(productlevels::syncBatch(row, _activePackaging()));
        }
    } else {
        rows.append(productlevels::createEmptyBatch(_activePackaging(), state()->batches().size()));
    }
    // Set before setBatches, so that the change handler already acts on the new rows. The rebuild
    // below does not depend on that signal and also writes the first footer text.
    m_ready = true;
    state()->setBatches(rows);
    rebuild();
}

// Returns -1 when the row is gone. Buttons and fields hold the key, not the index: with rows a, b
// and c, removing a moves c from 2 to 1.
qsizetype AddBatchPage::rowIndex(const QString &key) const {
    const QList<BatchEntry> &rows = state()->batches();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).key == key) {
            return i;
        }
    }
    return -1;
}

QString AddBatchPage::footerText() const {
    const qsizetype count = state()->batches().size();
    return QString::number(count) + QStringLiteral(" Batch") +
           (count >= 2 ? QStringLiteral("es") : QString());
}

// Runs all its checks instead of stopping at the first, so each failing field with an error line
// gets its text in one go. message must not be null; note fills it only while it is empty, so
// across several rows the first problem found is the one told.
bool AddBatchPage::checkRow(const BatchEntry &row, QString *message) {
    bool ok = true;
    const auto note = [message, &ok](const QString &text) {
        ok = false;
        if (message->isEmpty()) {
            *message = text;
        }
    };
    if (row.batchNumber.trimmed().isEmpty()) {
        m_batchErrors.insert(row.key, QStringLiteral("Batch number cannot be empty"));
        note(QStringLiteral("Please enter Batch Number"));
    } else {
        m_batchErrors.remove(row.key);
    }
    // A missing manufacture date has no error line on the card and is told through the message
    // alone.
    if (row.mfgDate.trimmed().isEmpty()) {
        note(QStringLiteral("Please select Mfg Date"));
    }
    if (productlevels::wholeOf(row.qtyReceived).value_or(0) > 0) {
        m_qtyErrors.remove(row.key);
    } else {
        m_qtyErrors.insert(row.key, QStringLiteral("Qty must be greater than 0"));
        note(QStringLiteral("Please enter valid Qty Received"));
    }
    // Errors are kept by variant key, since a batch has a sale price for each level. The purchase
    // price is not checked, so it may stay empty.
    for (const PackagingVariant &variant : row.variants) {
        if (productlevels::decimalOf(variant.salePrice) > Decimal()) {
            m_priceErrors.remove(variant.key);
        } else {
            m_priceErrors.insert(variant.key, QStringLiteral("Price required"));
            note(QStringLiteral("Please enter Price for all units"));
        }
    }
    return ok;
}

// Strictly before today fails: if today is the 10th, an expiry on the 9th is refused and one on
// the 10th passes. Batches without a readable expiry are skipped, so that date is optional.
bool AddBatchPage::_validateExpiryDates() {
    const QDate today = QDate::currentDate();
    for (const BatchEntry &row : state()->batches()) {
        const QDate expiry = batchPageDate(row.expDate);
        if (expiry.isValid() && expiry < today) {
            Util::showSnackBar(this, QStringLiteral("Expiry date cannot be in the past"));
            return false;
        }
    }
    return true;
}

bool AddBatchPage::_validateAll() {
    if (!_validateExpiryDates()) {
        return false;
    }
    QString message;
    bool ok = true;
    for (const BatchEntry &row : state()->batches()) {
        // checkRow must stand to the left of &&. The other way round, the first bad row would
        // short-circuit the rest and their errors would not be set.
        ok = checkRow(row, &message) && ok;
    }
    refreshErrors();
    if (!ok && !message.isEmpty()) {
        Util::showSnackBar(this, message);
    }
    return ok;
}

// Decides whether another card may be added, from the last row alone and without its expiry date.
// With no rows it passes, so a user who has removed every batch can add one again.
bool AddBatchPage::_validateLastBatch() {
    if (state()->batches().isEmpty()) {
        return true;
    }
    QString message;
    const bool ok = checkRow(state()->batches().last(), &message);
    refreshErrors();
    if (!ok && !message.isEmpty()) {
        Util::showSnackBar(this, message);
    }
    return ok;
}

void AddBatchPage::_addBatchCard() {
    if (!_validateLastBatch()) {
        return;
    }
    QList<BatchEntry> rows = state()->batches();
    rows.append(productlevels::createEmptyBatch(_activePackaging(), rows.size()));
    state()->setBatches(rows);
}

void AddBatchPage::_removeBatch(const QString &key) {
    QList<BatchEntry> rows = state()->batches();
    // A key that is no longer in the list ends here without a change. dispose comes before
    // removeAt, while the index still names the row.
    const qsizetype index = rowIndex(key);
    if (index < 0) {
        return;
    }
    rows[index].dispose();
    rows.removeAt(index);
    state()->setBatches(rows);
}

void AddBatchPage::_onAdd() {
    // m_submitting blocks a second click while a request is running, which would send the same
    // batches twice. It is tested first, so such a click does not validate either.
    if (m_submitting || !_validateAll()) {
        return;
    }
    if (!m_stock) {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close(QVariant(true));
        }
        return;
    }
    m_submitting = true;
    const rules::Json body = productsave::stockItemBatchBody(*m_stock, state()->batches());
    // The answer can come after the page is destroyed, so the callback holds a QPointer. The flag
    // is cleared before the result is looked at: a null StockRow leaves the page open and "Add"
    // works again.
    const QPointer<AddBatchPage> self(this);
    state()->BatchStockAdd(this, body, m_stock, [self](const StockRow &updated) {
        if (!self) {
            return;
        }
        self->m_submitting = false;
        if (updated) {
            if (NavRoute *route = NavRoute::of(self)) {
                route->close(QVariant::fromValue(updated));
            }
        }
    });
}

// The level's own unit stays in the list so that the dropdown can show it as selected. With levels
// on units 1 and 2, and units 1, 2 and 3 mapped for products, level 0 is offered 1 and 3. A row
// out of range gives an empty list.
QList<UniListDatum> AddBatchPage::_getFilteredUnits(qsizetype row, qsizetype level) const {
    QList<UniListDatum> units;
    const QList<BatchEntry> &rows = state()->batches();
    if (row < 0 || row >= rows.size()) {
        return units;
    }
    const QList<PackagingVariant> &variants = rows.at(row).variants;
    for (const UniListDatum &unit : state()->businessUnits()) {
        if (!unit.mapping_id || !unit.is_for_product) {
            continue;
        }
        bool usedElsewhere = false;
        for (qsizetype i = 0; i < variants.size(); ++i) {
            if (i != level && variants.at(i).unit && variants.at(i).unit->id == unit.id) {
                usedElsewhere = true;
            }
        }
        if (!usedElsewhere) {
            units.append(unit);
        }
    }
    return units;
}

// The unit id is part of the shape, so this edit leads to a rebuild, which refreshes the unit
// choices of the other price rows. The label changes with the unit, so that the card cannot fall
// back on an old one.
void AddBatchPage::_onUnitChanged(qsizetype row, qsizetype level, const UniListDatum &unit) {
    state()->editBatch(row, [level, unit](BatchEntry &entry) {
        if (level < 0 || level >= entry.variants.size()) {
            return;
        }
        entry.variants[level].unit = unit;
        entry.variants[level].unitLabel = unit.unit_name.value_or(QString());
    });
}

void AddBatchPage::pickDate(const QString &rowKey, bool isExpiryDate) {
    if (QWidget *focused = focusWidget()) {
        focused->clearFocus();
    }
    const qsizetype index = rowIndex(rowKey);
    if (index < 0) {
        return;
    }
    const BatchEntry &row = state()->batches().at(index);
    // The start date is raised to the earliest one allowed: a stored expiry from last year opens
    // the picker at today. A date that is unset or unreadable starts at today too.
    const QDate earliest = isExpiryDate ? QDate::currentDate() : QDate(2000, 1, 1);
    QDate initial = batchPageDate(isExpiryDate ? row.expDate : row.mfgDate);
    if (!initial.isValid()) {
        initial = QDate::currentDate();
    }
    initial = std::max(initial, earliest);
    const QPointer<AddBatchPage> self(this);
    showAppDatePicker(this, initial, earliest, QDate(2100, 1, 1),
                      Completion<std::optional<QDate>>(
                          this, [self, rowKey, isExpiryDate](const std::optional<QDate> &date) {
                              if (!self || !date) {
                                  return;
                              }
                              const QString text = productform::displayDate(*date);
                              // The row is looked up again by key, since the list may have changed
                              // while the picker was open and the index found earlier may be
                              // stale. The new date changes the shape, so the card is rebuilt with
                              // it.
                              self->state()->editBatch(
                                  self->rowIndex(rowKey), [text, isExpiryDate](BatchEntry &e) {
                                      (isExpiryDate ? e.expDate : e.mfgDate) = text;
                                  });
                          }));
}

void AddBatchPage::refreshErrors() {
    for (auto it = m_errorLines.cbegin(); it != m_errorLines.cend(); ++it) {
        // "p:v1" splits into the kind at position 0 and the key from position 2, so a prefix must
        // stay one letter and a separator. Letters other than b and q are read as prices, and a
        // key without an error gives an empty text.
        const QString key = it.key().mid(2);
        const QChar kind = it.key().at(0);
        const QString text = kind == u'b'   ? m_batchErrors.value(key)
                             : kind == u'q' ? m_qtyErrors.value(key)
                                            : m_priceErrors.value(key);
        productpages::showError(it.value(), text);
    }
}

QWidget *AddBatchPage::card(qsizetype index, const BatchEntry &row) {
    const QString key = row.key;
    QVBoxLayout *column = nullptr;
    QWidget *box = productpages::pageCard(nullptr, &column, QStringLiteral("batchCard"));
    auto *top = new QHBoxLayout;
    top->addWidget(
        productpages::pageHeading(QStringLiteral("Lot #") + QString::number(index + 1), box), 1);
    auto *remove = new Tappable(
        new MaterialIcon(QStringLiteral("close"), 20, QColor(0xE5, 0x39, 0x35)),
        [this, key] { _removeBatch(key); }, box);
    remove->setObjectName(QStringLiteral("removeBatch"));
    top->addWidget(remove);
    column->addLayout(top);

    const auto edit = [this, key](const std::function<void(BatchEntry &)> &change) {
        state()->editBatch(rowIndex(key), change);
    };
    auto *number = new TextEditingController(row.batchNumber, box);
    column->addWidget(productpages::pageField(
        number, QStringLiteral("Batch Number"), {}, box,
        [this, key, edit](const QString &text) {
            // Typing takes the error off at once without checking the new text; the next
            // validation puts it back if it still applies. The quantity and price fields work the
            // same way.
            edit([text](BatchEntry &e) { e.batchNumber = text; });
            m_batchErrors.remove(key);
            productpages::showError(m_errorLines.value(QStringLiteral("b:") + key));
        },
        QStringLiteral("batchNumber")));
    QLabel *numberError = productpages::errorLine(box);
    m_errorLines.insert(QStringLiteral("b:") + key, numberError);
    column->addWidget(numberError);

    auto *dates = new QHBoxLayout;
    for (const bool expiry : {false, true}) {
        auto *text = new TextEditingController(expiry ? row.expDate : row.mfgDate, box);
        HeadingTextFormField::Params params;
        params.headingtext = expiry ? QStringLiteral("Exp Date") : QStringLiteral("Mfg Date");
        params.readOnly = true;
        params.onTap = [this, key, expiry] { pickDate(key, expiry); };
        params.suffix =
            new MaterialIcon(QStringLiteral("calendar_today"), 16, QColor(0x67, 0x67, 0x67));
        auto *field = new HeadingTextFormField(text, params.headingtext, params, box);
        field->field()->setObjectName(expiry ? QStringLiteral("expDate")
                                             : QStringLiteral("mfgDate"));
        dates->addWidget(field);
    }
    column->addLayout(dates);

    auto *qty = new TextEditingController(row.qtyReceived, box);
    column->addWidget(productpages::pageField(
        qty, QStringLiteral("Qty Received"), {std::make_shared<DigitsOnlyFormatter>()}, box,
        [this, key, edit](const QString &text) {
            edit([text](BatchEntry &e) { e.qtyReceived = text; });
            m_qtyErrors.remove(key);
            productpages::showError(m_errorLines.value(QStringLiteral("q:") + key));
        },
        QStringLiteral("qtyReceived")));
    QLabel *qtyError = productpages::errorLine(box);
    m_errorLines.insert(QStringLiteral("q:") + key, qtyError);
    column->addWidget(qtyError);

    const qsizetype levels = _activePackaging().size();
    for (qsizetype l = 0; l < levels && l < row.variants.size(); ++l) {
        const PackagingVariant &variant = row.variants.at(l);
        const QString variantKey = variant.key;
        auto *line = new QHBoxLayout;
        AllDropdownTriggerParams<UniListDatum> pick;
        pick.items = _getFilteredUnits(index, l);
        pick.itemLabel = [](const UniListDatum &u) { return u.unit_name.value_or(QString()); };
        // A unit that is not on offer, for example one without a mapping, leaves selectedItem
        // unset. Its name then shows as the hint, or else the stored label, or at last "Select".
        for (const UniListDatum &unit : pick.items) {
            if (variant.unit && unit.id == variant.unit->id) {
                pick.selectedItem = unit;
            }
        }
        QString shown = variant.unit ? variant.unit->unit_name.value_or(QString()) : QString();
        if (shown.trimmed().isEmpty()) {
            shown = variant.unitLabel.trimmed();
        }
        pick.hint = shown.isEmpty() ? QStringLiteral("Select") : shown;
        pick.title = QStringLiteral("Select Unit");
        pick.onSelected = [this, key, l](const UniListDatum &unit) {
            _onUnitChanged(rowIndex(key), l, unit);
        };
        auto *trigger = new AllDropdownTrigger(pick, box);
        trigger->setObjectName(QStringLiteral("batchUnit"));
        line->addWidget(trigger, 1);
        const auto priceField = [&](bool sale) {
            auto *controller =
                new TextEditingController(sale ? variant.salePrice : variant.purchasePrice, box);
            return productpages::pageField(
                controller, sale ? QStringLiteral("Sale Price") : QStringLiteral("Purchase Price"),
                {std::make_shared<DecimalInputFormatter>()}, box,
                [this, edit, l, variantKey, sale](const QString &text) {
                    edit([l, text, sale](BatchEntry &e) {
                        if (l < e.variants.size()) {
                            (sale ? e.variants[l].salePrice : e.variants[l].purchasePrice) = text;
                        }
                    });
                    m_priceErrors.remove(variantKey);
                    productpages::showError(m_errorLines.value(QStringLiteral("p:") + variantKey));
                },
                sale ? QStringLiteral("batchSalePrice") : QStringLiteral("batchPurchasePrice"),
                true);
        };
        line->addWidget(priceField(true), 1);
        line->addWidget(priceField(false), 1);
        column->addLayout(line);
        QLabel *priceError = productpages::errorLine(box);
        m_errorLines.insert(QStringLiteral("p:") + variantKey, priceError);
        column->addWidget(priceError);
    }
    return box;
}

void AddBatchPage::rebuild() {
    const QList<BatchEntry> rows = state()->batches();
    m_shape = batchShape(rows);
    // These labels belong to the cards about to be removed, so they must not be found by a later
    // refreshErrors.
    m_errorLines.clear();
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            // Deleted later, because the rebuild may be running inside a callback of this very
            // card, such as its remove button, which has to live until that returns. Hiding takes
            // it out of sight at once.
            old->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        m_cards->addWidget(card(i, rows.at(i)));
    }
    // The error texts are kept by key outside the cards, so they outlast a rebuild and are put on
    // the new labels here.
    refreshErrors();
    m_footer->setText(footerText());
}

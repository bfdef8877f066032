// The product form's packaging cards: the inline card of the levels and, for a batch
// product, the summary card with the batches.
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/productform/PackagingEditorPage.h"
#include "catalogue/productform/PackagingSummaryCard.h"
#include "catalogue/productform/ProductFormColours.h"
#include "catalogue/productform/ProductFormInputs.h"
#include "catalogue/productform/ProductLevelRules.h"
#include "catalogue/productform/ProductPagesKit.h"
#include "catalogue/productform/ServiceAdd.h"
#include "components/DecimalInputFormatter.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/NavRoute.h"
#include "ui/NavRouter.h"
#include "ui/Navigator.h"
#include "ui/ScreenRegistry.h"

namespace {

// What decides the card's widgets; what is typed in them does not.
QString inlineLevelsShape(const QList<PackagingVariant> &levels) {
    // A level with key "a", unit id 5 and label "Box" adds "a|5|Box;". A level without a unit, or
    // whose unit has no id, leaves the middle part empty: "a||Box;". Stock, price and conversion
    // are left out, so typing them does not alter the string.
    QString shape;
    for (const PackagingVariant &level : levels) {
        shape += level.key + u'|' +
                 (level.unit && level.unit->id ? QString::number(*level.unit->id) : QString()) +
                 u'|' + level.unitLabel + u';';
    }
    return shape;
}

// Handlers of the inline card hold a level's key and look its index up here when they fire,
// because removing a level shifts the indexes behind it. The first match wins, and -1 means that
// no level has the key.
qsizetype levelIndexOf(const QList<PackagingVariant> &levels, const QString &key) {
    for (qsizetype i = 0; i < levels.size(); ++i) {
        if (levels.at(i).key == key) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Works on a copy of the list and hands it back through the setter. The new level goes to the end,
// so it sits above the level that was last until now, and its key alters the shape string, which
// makes refreshPackaging rebuild the card.
void ServiceAdd::_addPackagingVariant() {
    QList<PackagingVariant> levels = provider()->packagingVariants();
    PackagingVariant level;
    // The key is made from the size before the append: with two levels present, newLevelKey gets
    // 2.
    level.key = productlevels::newLevelKey(levels.size());
    levels.append(level);
    provider()->setPackagingVariants(levels);
    refresh();
}

// Leaves the list untouched when the key is unknown or only one level is left, so a removal cannot
// empty it.
void ServiceAdd::_removePackagingVariant(const QString &key) {
    QList<PackagingVariant> levels = provider()->packagingVariants();
    const qsizetype index = levelIndexOf(levels, key);
    if (levels.size() < 2 || index < 0) {
        return;
    }
    // dispose must come before removeAt: after the removal the same index names the next level or
    // lies past the end.
    levels[index].dispose();
    levels.removeAt(index);
    provider()->setPackagingVariants(levels);
    refresh();
}

void ServiceAdd::openPackagingEditor() {
    if (Navigator *navigator = Navigator::of(this)) {
        // The builder gets copies of the two numbers and not the form itself, so it does not
        // depend on the form when it creates the page. Without a navigator above this widget the
        // call does nothing.
        const int kind = m_itemKind;
        const int tracking = m_trackingType;
        navigator->pushPage(QStringLiteral("PackagingEditorPage"),
                            [kind, tracking](QWidget *parent) {
                                return new PackagingEditorPage(kind, tracking, parent);
                            });
    }
}

// Asks whether to map units now. The button closes the dialog's route with a bool, which comes
// back as the QVariant answer; only a true answer goes on to the unit list.
void ServiceAdd::_showUnitMapDialog() {
    const QPointer<ServiceAdd> self(this);
    Util::showAdaptiveSheet(
        this,
        [](QWidget *parent) {
            auto *dialog = new QWidget(parent);
            dialog->setObjectName(QStringLiteral("unitMapDialog"));
            // Lets Qt paint the style sheet's background on this plain widget. The selector names
            // the object, so the ground and the rounded corners do not pass on to its children.
            dialog->setAttribute(Qt::WA_StyledBackground);
            // The heading follows the theme, so the dialog's ground does as well.
            ThemePalette::followStyle(dialog, [] {
                return QStringLiteral("#unitMapDialog { background: %1; border-radius: 16px; }")
                    .arg(productcolours::surface());
            });
            auto *column = new QVBoxLayout(dialog);
            column->setContentsMargins(20, 20, 20, 16);
            column->addWidget(
                productpages::pageHeading(QStringLiteral("Units Not Mapped"), dialog));
            auto *text = new QLabel(QStringLiteral("No units are mapped to your business yet. Do "
                                                   "you want to map units now?"),
                                    dialog);
            text->setWordWrap(true);
            ThemePalette::followStyle(
                text, [] { return QStringLiteral("color: %1;").arg(productcolours::ink()); });
            column->addWidget(text);
            auto *buttons = new QHBoxLayout;
            buttons->addStretch(1);
            // Gives "No" first and "Yes" to its right. Each click handler captures its own copy of
            // yes, so the two buttons close the route with different values.
            for (const bool yes : {false, true}) {
                auto *button =
                    new QPushButton(yes ? QStringLiteral("Yes") : QStringLiteral("No"), dialog);
                button->setObjectName(yes ? QStringLiteral("unitMapYes")
                                          : QStringLiteral("unitMapNo"));
                QObject::connect(button, &QPushButton::clicked, dialog, [dialog, yes] {
                    // The route is looked up at the click and not while building, when the dialog
                    // is still being put together and has not been returned to the sheet.
                    if (NavRoute *route = NavRoute::of(dialog)) {
                        route->close(yes);
                    }
                });
                buttons->addWidget(button);
            }
            column->addLayout(buttons);
            return dialog;
        },
        Completion<QVariant>(this, [self](const QVariant &answer) {
            // The form may be gone or hidden by the time the answer comes, so self is tested
            // before it is used. An invalid QVariant converts to false and so counts as "No".
            if (self && self->isVisible() && answer.toBool()) {
                self->_openUnitListAndRefresh();
            }
        }));
}

// Runs in three steps: push the unit list, fetch the units again once it returns a valid result,
// then refresh the form. Both callbacks test the QPointer afresh, since the form can be destroyed
// or hidden between the steps.
void ServiceAdd::_openUnitListAndRefresh() {
    const QPointer<ServiceAdd> self(this);
    NavRouter::push(false, QStringLiteral("UnitList"),
                    ScreenRegistry::make(ScreenKey::UnitList{}, "ServiceAdd"), this,
                    Completion<QVariant>(this, [self](const QVariant &result) {
                        if (!self || !result.isValid() || !self->isVisible()) {
                            return;
                        }
                        // The callback's bool is ignored: the form refreshes whatever it says,
                        // provided that it still exists and is visible.
                        self->provider()->getunit_list(self, [self](bool) {
                            if (self && self->isVisible()) {
                                self->refresh();
                            }
                        });
                    }));
}

// Brings the card in line with the provider. It drops duplicate units, then builds a key from what
// decides the widgets. With an unchanged key only texts and totals are updated, so the fields stay
// in place; with a new key the whole card is built again.
void ServiceAdd::refreshPackaging() {
    AddBusinesProvider *state = provider();
    {
        // The duplicates are removed in a local copy, which is stored only when dedupeByUnit
        // reports a change. The block ends before levels is read below, so the key and the widgets
        // come from the cleaned list.
        QList<PackagingVariant> levels = state->packagingVariants();
        if (productlevels::dedupeByUnit(levels)) {
            state->setPackagingVariants(levels);
        }
    }
    const QList<PackagingVariant> &levels = state->packagingVariants();
    const bool batch = m_itemKind == 0 && m_trackingType == 1;
    // Used on both paths, after a text update and after a rebuild. The two labels are created
    // together by the inline card, so testing the first covers both; they are null when the card
    // shows no totals.
    const auto showTotals = [this, &levels] {
        if (m_packagingTotalStock == nullptr) {
            return;
        }
        const auto totals = productlevels::totals(levels);
        m_packagingTotalStock->setText(
            productlevels::countedUnitText(totals.totalBaseUnitQty, levels));
        m_packagingTotalValue->setText(QStringLiteral("₹") +
                                       totals.totalValuation.rounded(2).toString());
    };
    // For kind 0, tracking 1, tracked stock, three business units and "With Tax" the key starts
    // with "01t3With Tax", followed by the levels' shape. Whatever decides which widgets are built
    // belongs in here, or a change of it would leave the old card standing.
    QString key = QString::number(m_itemKind) + QString::number(m_trackingType) +
                  (m_isStockTracked ? "t" : "f") + QString::number(state->businessUnits().size()) +
                  m_purchasePriceTaxType + inlineLevelsShape(levels);
    if (batch) {
        // The batch lines show what the rows hold, so their texts count here.
        for (const BatchEntry &row : state->batches()) {
            key += row.key + row.batchNumber + row.expDate + row.qtyReceived;
        }
    }
    // Kind 3 hides the box, but the card in it is still kept up to date below.
    m_packagingBox->setVisible(m_itemKind != 3);
    if (key == m_packagingKey) {
        // Texts typed into the fields stay where they are; only follow outside changes.
        for (const PackagingVariant &level : levels) {
            // A level without a registered field yields a null pointer and is skipped, as with
            // stock when it is not tracked. Text typed in a field was already written to its level
            // by the change handler, so the two are equal and setText is left out.
            if (TextEditingController *stock = m_levelStockTexts.value(level.key);
                stock && stock->text() != level.stockQty) {
                stock->setText(level.stockQty);
            }
            if (TextEditingController *price = m_levelPriceTexts.value(level.key);
                price && price->text() != level.salePrice) {
                price->setText(level.salePrice);
            }
        }
        showTotals();
        return;
    }
    // From here on the card is rebuilt. The maps and label pointers refer to objects inside the
    // old card, so they are emptied before it is deleted; the inline card fills them again.
    m_packagingKey = key;
    m_levelStockTexts.clear();
    m_levelPriceTexts.clear();
    m_packagingTotalStock = nullptr;
    m_packagingTotalValue = nullptr;
    // takeAt hands the layout item over to the caller, hence the delete. Deleting the item does
    // not delete its widget, which is handled separately.
    while (QLayoutItem *item = m_packagingLayout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // deleteLater waits for the event loop, so hiding keeps the old card from showing
            // beside the new one. An immediate delete could destroy a widget whose own handler led
            // here, such as the tax dropdown or a level's delete icon.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    QVBoxLayout *column = nullptr;
    QWidget *card = productpages::pageCard(m_packagingBox, &column, QStringLiteral("formCard"));
    m_packagingLayout->addWidget(card);
    if (batch) {
        buildPackagingSummaryCard(column, card);
    } else {
        buildPackagingInlineCard(column, card);
    }
    // The total labels are created without text, so they get their first values here. After a
    // batch card they are still null and nothing happens.
    showTotals();
}

// Builds the batch product's card: the levels appear only as a summary that opens the editor, and
// the batches as plain text lines. Nothing here registers a field or a total label, so the maps
// and label pointers stay empty.
void ServiceAdd::buildPackagingSummaryCard(QVBoxLayout *column, QWidget *card) {
    AddBusinesProvider *state = provider();
    const QList<PackagingVariant> &levels = state->packagingVariants();
    auto *summary = new PackagingSummaryCard(
        productlevels::summaryBaseUnit(levels), productlevels::configuredCount(levels),
        [this] { openPackagingEditor(); }, QStringLiteral("Packaging Capacity & Configurations"),
        card);
    column->addWidget(summary);
    column->addWidget(productpages::pageHeading(QStringLiteral("Batch Details"), card));
    Decimal total;
    int listed = 0;
    for (const BatchEntry &row : state->batches()) {
        // A row without a batch number is left out of both the lines and the total. Rows "B1" with
        // 10, a blank one with 5 and "B2" with 7 give two lines and a total of 17.
        if (row.batchNumber.trimmed().isEmpty()) {
            continue;
        }
        ++listed;
        total += productlevels::decimalOf(row.qtyReceived);
        // The expiry part is dropped when blank and a blank quantity reads 0, so a row holding
        // just the number "B1" shows "B1   Qty: 0".
        auto *line = new QLabel(
            row.batchNumber +
                (row.expDate.trimmed().isEmpty() ? QString()
                                                 : QStringLiteral("   Exp: ") + row.expDate) +
                QStringLiteral("   Qty: ") +
                (row.qtyReceived.trimmed().isEmpty() ? QStringLiteral("0") : row.qtyReceived),
            card);
        line->setObjectName(QStringLiteral("batchLine"));
        column->addWidget(line);
    }
    if (listed > 0) {
        column->addWidget(new QLabel(
            QStringLiteral("Total Stock Count: ") + productlevels::quantityText(total), card));
    }
    // Goes by the lines listed, not by the rows held: if every row lacks a number, the button
    // still says "Add Batch" and no total appears above it.
    auto *open = new QPushButton(
        listed > 0 ? QStringLiteral("Edit Batches") : QStringLiteral("Add Batch"), card);
    open->setObjectName(QStringLiteral("openBatches"));
    connect(open, &QPushButton::clicked, this, [this] { openBatchPage(); });
    column->addWidget(open);
}

// Builds, from top to bottom, the purchase price row, one box per level, the add button and the
// totals. Fields start from the provider's values and write each change back to it by level key,
// so the provider holds what a later rebuild needs.
void ServiceAdd::buildPackagingInlineCard(QVBoxLayout *column, QWidget *card) {
    AddBusinesProvider *state = provider();
    column->addWidget(
        productpages::pageHeading(QStringLiteral("Product Inventory & Configuration"), card));
    // The purchase row needs kind 0 and tracked stock; otherwise the card starts with the levels.
    if (m_itemKind == 0 && m_isStockTracked) {
        auto *row = new QHBoxLayout;
        HeadingTextFormField::Params params;
        params.headingtext = QStringLiteral("Purchase Price");
        params.type = KeyboardType::Decimal;
        params.inputFormatters = {std::make_shared<DecimalInputFormatter>()};
        // The base level carries the purchase price the save sends with its unit.
        params.onChanged = [this](const QString &text) {
            provider()->editPackagingVariant(
                0, [text](PackagingVariant &level) { level.purchasePrice = text; });
        };
        auto *purchase = new HeadingTextFormField(controller(QStringLiteral("purchasePrice")),
                                                  QStringLiteral("Purchase Price"), params, card);
        purchase->field()->setObjectName(QStringLiteral("purchasePriceField"));
        row->addWidget(purchase, 2);
        AllDropdownTriggerParams<QString> tax;
        tax.items = {QStringLiteral("With Tax"), QStringLiteral("Without Tax")};
        tax.itemLabel = [](const QString &s) { return s; };
        tax.selectedItem = m_purchasePriceTaxType;
        tax.title = QStringLiteral("Tax");
        // An empty choice is ignored. The tax type is part of the key in refreshPackaging, so a
        // different choice rebuilds the card with the new selection.
        tax.onSelected = [this](const QString &chosen) {
            if (!chosen.isEmpty()) {
                m_purchasePriceTaxType = chosen;
                refresh();
            }
        };
        auto *taxChoice = new AllDropdownTrigger(tax, card);
        taxChoice->setObjectName(QStringLiteral("purchaseTaxType"));
        row->addWidget(taxChoice, 1);
        column->addLayout(row);
    }
    // A copy for the length of the build. The handlers below do not use it; they ask the provider
    // for the current list when they fire.
    const QList<PackagingVariant> levels = state->packagingVariants();
    QList<UniListDatum> choices;
    for (const UniListDatum &unit : state->businessUnits()) {
        // Kind 1 takes the units meant for services, every other kind those meant for products.
        if (m_itemKind == 1 ? unit.is_for_service : unit.is_for_product) {
            choices.append(unit);
        }
    }
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const PackagingVariant &level = levels.at(i);
        const QString levelKey = level.key;
        // The first level counts as base even without the flag. A level that is not base therefore
        // has i of at least 1, which is what makes levels.at(i - 1) valid further down.
        const bool base = level.isBase || i == 0;
        QVBoxLayout *box = nullptr;
        QWidget *levelBox = productpages::pageCard(card, &box, QStringLiteral("levelBox"));
        auto *first = new QHBoxLayout;
        AllDropdownTriggerParams<UniListDatum> unitParams;
        // A unit chosen on another level is not offered again.
        for (const UniListDatum &unit : choices) {
            bool elsewhere = false;
            for (const PackagingVariant &other : levels) {
                // With "Piece" on level a and "Box" on level b, level a is offered everything but
                // "Box". Its own "Piece" stays in the list because the level's own key is excluded
                // from the comparison.
                elsewhere =
                    elsewhere || (other.key != levelKey && other.unit && other.unit->id == unit.id);
            }
            if (!elsewhere) {
                unitParams.items.append(unit);
            }
            if (level.unit && unit.id == level.unit->id) {
                unitParams.selectedItem = unit;
            }
        }
        unitParams.itemLabel = [](const UniListDatum &u) {
            return u.unit_name.value_or(QString());
        };
        unitParams.hint =
            level.unitLabel.isEmpty() ? QStringLiteral("Select Unit") : level.unitLabel;
        unitParams.title = QStringLiteral("Select Unit");
        unitParams.searchHint = QStringLiteral("Search...");
        // Unit and label are stored together, as both are part of the shape. The refresh then
        // rebuilds the boxes, so the other levels stop offering the chosen unit.
        unitParams.onSelected = [this, levelKey, base](const UniListDatum &unit) {
            const QString name = unit.unit_name.value_or(QString());
            provider()->editPackagingVariant(
                levelIndexOf(provider()->packagingVariants(), levelKey),
                [unit, name](PackagingVariant &row) {
                    row.unit = unit;
                    row.unitLabel = name;
                });
            // The base level's unit is also the form's own unit, so the member and the "unit" text
            // follow it. Bigger levels leave both alone.
            if (base) {
                m_selectedUnit = unit;
                controller(QStringLiteral("unit"))->setText(name);
            }
            refresh();
        };
        QWidget *unitPicker = nullptr;
        // Tests the filtered choices: a business with units for services only still gets this box
        // on a product.
        if (choices.isEmpty()) {
            // Nothing to choose from: the tap asks to map the business's units first.
            auto *unmapped = new QWidget;
            auto *boxRow = new QHBoxLayout(unmapped);
            boxRow->setContentsMargins(10, 8, 10, 8);
            boxRow->addWidget(new QLabel(unitParams.hint, unmapped), 1);
            boxRow->addWidget(new MaterialIcon(QStringLiteral("keyboard_arrow_down"), 18,
                                               QColor(0x67, 0x67, 0x67), unmapped));
            unmapped->setAttribute(Qt::WA_StyledBackground);
            unmapped->setObjectName(QStringLiteral("unmappedUnitBox"));
            unmapped->setStyleSheet(QStringLiteral(
                "#unmappedUnitBox { border: 1px solid #C9C9D1; border-radius: 8px; }"));
            unitPicker = new Tappable(
                unmapped, [this] { _showUnitMapDialog(); }, levelBox);
            unitPicker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        } else {
            unitPicker = new AllDropdownTrigger(unitParams, levelBox);
        }
        unitPicker->setObjectName(base ? QStringLiteral("baseUnit") : QStringLiteral("levelUnit"));
        first->addWidget(unitPicker, 2);
        if (base) {
            auto *baseLabel = new QLabel(QStringLiteral("Base Unit"), levelBox);
            ThemePalette::followStyle(
                baseLabel, [] { return QStringLiteral("color: %1;").arg(productcolours::hint()); });
            first->addWidget(baseLabel, 1);
        } else {
            // The row reads as an equation with the level below: "Box" with conversion 12 above
            // "Piece" shows Box = 12 Piece.
            first->addWidget(new QLabel(QStringLiteral("="), levelBox));
            auto *conversion = new TextEditingController(level.conversion, levelBox);
            HeadingTextFormField *field = productpages::pageField(
                conversion, QString(), {std::make_shared<productpages::ConversionFormatter>()},
                levelBox,
                [this, levelKey](const QString &text) {
                    provider()->editPackagingVariant(
                        levelIndexOf(provider()->packagingVariants(), levelKey),
                        [text](PackagingVariant &row) { row.conversion = text; });
                },
                QStringLiteral("levelConversion"));
            field->setFixedWidth(64);
            first->addWidget(field);
            // Names the level just below, first by its unit's name, then by its stored label, and
            // with "-" when both are empty.
            QString below = levels.at(i - 1).unit
                                ? levels.at(i - 1).unit->unit_name.value_or(QString())
                                : QString();
            if (below.isEmpty()) {
                below = levels.at(i - 1).unitLabel.trimmed();
            }
            first->addWidget(new QLabel(below.isEmpty() ? QStringLiteral("-") : below, levelBox),
                             1);
            // Only bigger levels get the delete icon; the base row offers no way to remove itself.
            // The handler captures the key, since the index may have shifted by the time of the
            // tap.
            auto *remove = new Tappable(
                new MaterialIcon(QStringLiteral("delete"), 20, QColor(0xE5, 0x39, 0x35)),
                [this, levelKey] { _removePackagingVariant(levelKey); }, levelBox);
            remove->setObjectName(QStringLiteral("removeLevel"));
            first->addWidget(remove);
        }
        box->addLayout(first);
        auto *second = new QHBoxLayout;
        if (m_isStockTracked) {
            // The controller is a child of the level box and goes away with it. The map entry lets
            // refreshPackaging push outside changes into this field without a rebuild.
            auto *stock = new TextEditingController(level.stockQty, levelBox);
            m_levelStockTexts.insert(levelKey, stock);
            // The base level may hold a stored fraction (12.5); bigger levels count whole.
            FormatterList formatters;
            if (base) {
                formatters = {std::make_shared<DecimalInputFormatter>()};
            } else {
                formatters = {std::make_shared<DigitsOnlyFormatter>()};
            }
            second->addWidget(productpages::pageField(
                stock, QStringLiteral("Stock Qty"), formatters, levelBox,
                [this, levelKey](const QString &text) {
                    provider()->editPackagingVariant(
                        levelIndexOf(provider()->packagingVariants(), levelKey),
                        [text](PackagingVariant &row) { row.stockQty = text; });
                },
                QStringLiteral("levelStock")));
        }
        // Each level has a price, whether stock is tracked or not, so this field is built outside
        // the condition above.
        auto *price = new TextEditingController(level.salePrice, levelBox);
        m_levelPriceTexts.insert(levelKey, price);
        second->addWidget(productpages::pageField(
            price, QStringLiteral("Price (₹)"), {std::make_shared<DecimalInputFormatter>()},
            levelBox,
            [this, levelKey, base](const QString &text) {
                // The base level's price doubles as the form's sale price: typing 250 here also
                // puts 250 in the "salePrice" controller. Prices of bigger levels stay in their
                // own level.
                if (base) {
                    controller(QStringLiteral("salePrice"))->setText(text);
                }
                provider()->editPackagingVariant(
                    levelIndexOf(provider()->packagingVariants(), levelKey),
                    [text](PackagingVariant &row) { row.salePrice = text; });
            },
            QStringLiteral("levelPrice"), true));
        box->addLayout(second);
        column->addWidget(levelBox);
    }
    auto *add = new QPushButton(QStringLiteral("+ Add Bigger Packaging"), card);
    add->setObjectName(QStringLiteral("addBiggerPackaging"));
    // A dashed outline in the primary colour, not a bare system button.
    add->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(add, [] {
        return QStringLiteral(
                   "QPushButton#addBiggerPackaging { color: %1; background: "
                   "transparent; border: 1px dashed %1; border-radius: 8px; "
                   "padding: 9px; font-weight: 600; }")
            .arg(ThemePalette::accentInk().name());
    });
    connect(add, &QPushButton::clicked, this, [this] { _addPackagingVariant(); });
    column->addWidget(add);
    // Tracking type 1 or untracked stock gets no totals here; the label pointers then stay null,
    // which the totals update checks for.
    if (m_isStockTracked && m_trackingType == 0) {
        auto *totals = new QWidget(card);
        totals->setObjectName(QStringLiteral("inlineTotals"));
        totals->setAttribute(Qt::WA_StyledBackground);
        totals->setStyleSheet(
            QStringLiteral("#inlineTotals { background: #F0FDF4; border-radius: 8px; }"));
        auto *rows = new QVBoxLayout(totals);
        // Takes the address of a member pointer, so that the label it creates is the one
        // refreshPackaging later fills. The labels belong to the totals widget and vanish with the
        // card.
        const auto totalRow = [totals, rows](const QString &label, QLabel **value,
                                             const QString &name) {
            auto *line = new QHBoxLayout;
            line->addWidget(new QLabel(label, totals), 1);
            *value = new QLabel(totals);
            (*value)->setObjectName(name);
            (*value)->setStyleSheet(QStringLiteral("font-weight: 700; color: #16A34A;"));
            line->addWidget(*value);
            rows->addLayout(line);
        };
        totalRow(QStringLiteral("Total Stock Count:"), &m_packagingTotalStock,
                 QStringLiteral("totalStockCount"));
        totalRow(QStringLiteral("Total Valuation:"), &m_packagingTotalValue,
                 QStringLiteral("totalValuation"));
        column->addWidget(totals);
    }
}

/*
 * Drives the product form that adds a new item or edits a stored one. Field texts live in named
 * controllers and choices in members, while batches, serials, packaging levels and picked pictures
 * live in the business state, which outlasts the form and so is reset on opening. Loading runs in
 * steps: the row or the new item's defaults, then the units, then the tax slabs. Pictures and item
 * codes arrive later through callbacks, which look at the form's present state before they change
 * it. Saving checks the name and units and hands over to ProductSave, with draft() giving the
 * form's content as a plain value.
 */
#include "catalogue/productform/ServiceAdd.h"

#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/productform/AddBatchPage.h"
#include "catalogue/productform/AddserialNO.h"
#include "catalogue/productform/ItemCodeRequests.h"
#include "catalogue/productform/ProductFormColours.h"
#include "catalogue/productform/ProductFormInputs.h"
#include "catalogue/productform/ProductFormTaxSlabs.h"
#include "catalogue/productform/ProductFormText.h"
#include "catalogue/productform/ProductImageSearch.h"
#include "catalogue/productform/ProductLevelRules.h"
#include "catalogue/productform/ProductSave.h"
#include "catalogue/productform/WebImageSearchBottomSheet.h"
#include "catalogue/productform/WebPictureDownload.h"
#include "components/AutoCompleteField.h"
#include "components/CustomAppBar.h"
#include "components/CustomToggleSwitch.h"
#include "components/DecimalInputFormatter.h"
#include "components/FirstLetterCapitalFormatter.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/InvoiceButtonTheme.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/NetworkImageCache.h"
#include "core/i18n/TranslateX.h"
#include "core/preferences/PrefUtils.h"
#include "core/text/ShopClock.h"
#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/Dialogs.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PlaceholderPage.h"
#include "ui/Util.h"

TANDIRO_LOGGING_CATEGORY(lcProductForm, "tandiro.productform")

namespace {

// The keys of the controller map. controller() gives null for a name that is not listed here, and
// its callers use the result without a test, so a new field needs its name in this list first.
const QStringList kControllerNames = {
    QStringLiteral("name"),          QStringLiteral("salePrice"),
    QStringLiteral("purchasePrice"), QStringLiteral("discount"),
    QStringLiteral("mrp"),           QStringLiteral("wholesalePrice"),
    QStringLiteral("wholesaleQty"),  QStringLiteral("openingStock"),
    QStringLiteral("itemCode"),      QStringLiteral("hsn"),
    QStringLiteral("unit"),          QStringLiteral("lowStock"),
    QStringLiteral("date"),          QStringLiteral("batch")};

QLabel *formHeading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // The style is given as a function, so the ink colour is read when the function runs and is
    // not fixed at creation.
    ThemePalette::followStyle(label, [] {
        return QStringLiteral("font-size: 14px; font-weight: 600; color: %1;")
            .arg(productcolours::ink());
    });
    return label;
}

QLabel *formHint(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 12px; color: #676767;"));
    return label;
}

// The unit for a new product's base level and for serial tracking: named piece, else id
// 1, else coded pc; the first unit only when allowed.
std::optional<UniListDatum> pieceUnitOf(const QList<UniListDatum> &units, bool orFirst) {
    // Each rule gets its own pass over the list, so a better match further down wins over a weaker
    // one near the top: with id 1 named Box and id 7 named Piece, the result is id 7. Names are
    // compared in lower case but not trimmed.
    for (const auto &unit : units) {
        if (unit.unit_name.value_or(QString()).toLower() == QLatin1String("piece")) {
            return unit;
        }
    }
    for (const auto &unit : units) {
        if (unit.id == 1) {
            return unit;
        }
    }
    for (const auto &unit : units) {
        if (unit.unit_code.value_or(QString()).toLower() == QLatin1String("pc")) {
            return unit;
        }
    }
    // Without orFirst the caller learns that there is no piece unit. Serial tracking asks this
    // way, so that an unrelated first unit, a kilogram for instance, is not taken for a piece.
    if (orFirst && !units.isEmpty()) {
        return units.first();
    }
    return std::nullopt;
}

}  // namespace

// One set of hooks shared by all forms. The batch page, the serial page and the save each look
// here first and, where a hook is set, call it in place of their own code, so a hook stays in
// force for later forms until it is cleared.
ServiceAdd::Hooks &ServiceAdd::hooks() {
    static Hooks current;
    return current;
}

// Whether a row is given decides the mode for the form's whole life. m_isEdit mirrors m_row, and
// later code reads through m_row on the strength of that flag, so the two must agree.
ServiceAdd::ServiceAdd(std::optional<StockListDatum> row, std::optional<MybusinessDatum> business,
                       QWidget *parent)
    : QWidget(parent),
      m_row(std::move(row)),
      m_business(std::move(business)),
      m_skuDebounce(new QTimer(this)),
      m_generateFallback(new QTimer(this)) {
    setObjectName(QStringLiteral("ServiceAdd"));
    m_isEdit = m_row.has_value();
    // The controllers are made before buildUi() runs. They are children of the form, so Qt deletes
    // them with it, and the object name lets findChild reach one by its field name.
    for (const QString &name : kControllerNames) {
        auto *controller = new TextEditingController({}, this);
        controller->setObjectName(name);
        m_controllers.insert(name, controller);
    }
    // Each change of the item code restarts this timer, so the check goes out 500 ms after the
    // last one. The text is read when the timer fires, not when it was started.
    m_skuDebounce->setSingleShot(true);
    m_skuDebounce->setInterval(500);
    connect(m_skuDebounce, &QTimer::timeout, this, [this] {
        _checkSkuAvailability(controller(QStringLiteral("itemCode"))->text().trimmed());
    });
    // Ends the waiting state when the code generator takes too long. The interval is missing here
    // because _regenerateSku() passes it on each start.
    m_generateFallback->setSingleShot(true);
    connect(m_generateFallback, &QTimer::timeout, this, [this] {
        if (m_skuChecking) {
            m_skuChecking = false;
            refresh();
        }
    });
    buildUi();
    connect(provider(), &AddBusinesProvider::changed, this, &ServiceAdd::scheduleRefresh);
    connect(&ProductFormTaxSlabs::instance(), &ProductFormTaxSlabs::changed, this,
            &ServiceAdd::scheduleRefresh);
    // Loading waits for the event loop, so the constructor has returned and the caller can place
    // the widget first. With the form as context, the call is dropped if the form is deleted
    // before then.
    QTimer::singleShot(0, this, &ServiceAdd::start);
}

ServiceAdd::~ServiceAdd() = default;

AddBusinesProvider *ServiceAdd::provider() const {
    return appContainer().read(addBusinesProvider);
}

TextEditingController *ServiceAdd::controller(const QString &name) const {
    return m_controllers.value(name);
}

// Hands out a copy. Changing it does not change the form, so callers edit the copy and store it
// again, mostly through replaceImages().
QStringList ServiceAdd::pickedImages() const {
    return provider()->productImages();
}

QString ServiceAdd::tr(const QString &key) const {
    return TranslateX::tr(key);
}

// The business given to the form comes first, then the one selected in the business state. The
// result is empty when neither has an id.
QString ServiceAdd::businessId() const {
    if (m_business && m_business->business_id) {
        return QString::number(*m_business->business_id);
    }
    const auto &current = provider()->selectedBusiness();
    if (current && current->business_id) {
        return QString::number(*current->business_id);
    }
    return {};
}

// ---- start -------------------------------------------------------------------------

void ServiceAdd::start() {
    qCDebug(lcProductForm) << "product form open:"
                           << (m_isEdit
                                   ? QStringLiteral("stock id %1").arg(m_row->stock_id.value_or(0))
                                   : QStringLiteral("new item"));
    // A preference that was never stored counts as false.
    m_isLinkedDevice = PrefUtils::getType().value_or(false);
    refresh();
    // The restaurant's menu labels (the catalogue chooser) come with the restaurant state.
    _loadInitialData();
}

// First half of loading, up to the point where the units are needed. The second half is
// afterUnits(), run at once when the state already holds units and otherwise when the list request
// answers.
void ServiceAdd::_loadInitialData() {
    AddBusinesProvider *state = provider();
    // Pictures picked in a form opened before are still in the state. Without this they would
    // appear on this product and take up places in its picture limit.
    state->setProductThumbnail(std::nullopt);
    state->setProductImages({});
    if (m_isEdit) {
        fillFromRow(*m_row);
    } else {
        // A new item starts with the low stock alert on at 5, no stored pictures and today's date.
        // Its lists are emptied here; an edited row has its serials replaced in fillFromRow() and
        // its levels and batches in loadPackagingForEdit().
        m_hasLowStockAlert = true;
        controller(QStringLiteral("lowStock"))->setText(QStringLiteral("5"));
        m_existingImages.clear();
        m_thumbnailIndex = -1;
        state->setBatches({});
        state->setImeiSerials({});
        state->setPackagingVariants({});
        controller(QStringLiteral("date"))->setText(productform::displayDate(ShopClock::today()));
    }
    m_isLoaded = true;
    // This refresh comes before the units, so the values that need no request do not have to wait
    // for one.
    refresh();
    if (state->businessUnits().isEmpty()) {
        const QPointer<ServiceAdd> self(this);
        // The answer's flag is not looked at. afterUnits() runs either way and copes with an empty
        // list, for which pieceUnitOf() finds nothing. The guarded pointer covers a form closed
        // during the request.
        state->getunit_list(this, [self](bool) {
            if (self) {
                self->afterUnits();
            }
        });
    } else {
        afterUnits();
    }
}

// Copies the stored row into the controllers, the members and the serial list. Levels and batches
// are left out, because matching them needs the unit list, which may not be there yet.
void ServiceAdd::fillFromRow(const StockListDatum &row) {
    const qint64 type = row.product_type.value_or(0);
    // Stored type 1 becomes kind 0, type 3 stays 3, and 2, a missing type or another number
    // becomes kind 1. draft() turns the kinds back into 1, 3 and 2.
    m_itemKind = type == 1 ? 0 : (type == 3 ? 3 : 1);
    // The two flags treat a missing value differently: stock tracking is on unless the row says 2,
    // while kitchen tickets are off unless the row says 1.
    m_isStockTracked = row.is_inventory_manage.value_or(1) != 2;
    m_isKotApplicable = row.iskot_allow == 1;
    // A service has neither stock nor kitchen tickets, so both go off whatever the row holds.
    if (m_itemKind == 1) {
        m_isStockTracked = false;
        m_isKotApplicable = false;
    }
    // The name passed in must be one of kControllerNames. For the sale and purchase price, the
    // Custom text wins over the plain price when the row has one.
    const auto set = [this](const char *name, const QString &text) {
        controller(QLatin1String(name))->setText(text);
    };
    set("name", row.product_name.value_or(QString()));
    set("salePrice", row.CustomsalePrice ? productform::formatPriceText(row.CustomsalePrice)
                                         : productform::formatPrice(row.salePrice));
    set("purchasePrice", row.CustomsalepurchasePrice
                             ? productform::formatPriceText(row.CustomsalepurchasePrice)
                             : productform::formatPrice(row.purchasePrice));
    set("discount", productform::formatPriceText(row.sale_discount));
    // A row without an update time leaves the date field empty, and _pickDate() then begins at
    // today.
    if (row.last_updated) {
        set("date", productform::displayDate(row.last_updated->date()));
    }
    set("mrp", productform::formatPrice(row.mrp));
    set("wholesalePrice", productform::formatPriceText(row.wholesale_price));
    set("wholesaleQty",
        row.min_wholesale_qty ? QString::number(*row.min_wholesale_qty) : QString());
    // The member holds "0" where the row has no minimum, while the field itself stays blank.
    m_minWholesaleQtyText =
        row.min_wholesale_qty ? QString::number(*row.min_wholesale_qty) : QStringLiteral("0");
    set("openingStock", productform::formatQty(row.qty_on_hand));
    set("itemCode", productform::cleanBarcode(row.barcode));
    set("hsn", row.hsn.value_or(QString()));
    m_gstPercent = productform::decimalOneText(row.gst_percent, QStringLiteral("0"));
    // 1 and 2 are kept, and anything else becomes 0, meaning that no food type has been chosen.
    m_foodType = row.food_type == 1 ? 1 : (row.food_type == 2 ? 2 : 0);
    m_cessPercent = productform::decimalOneText(row.cess_percent, QString());
    set("unit", row.unit_type.value_or(QString()));

    // Id and name belong together. onNameChanged() compares the typed text with this name and
    // drops the id at the first difference, so storing the id alone would lose it on the next edit
    // check.
    m_selectedProductId = row.productId ? QString::number(*row.productId) : QString();
    m_selectedProductName = row.product_name.value_or(QString());

    // A missing threshold or one below 1 means the alert is off, and the field is emptied. A
    // stored 0 gives off with a blank field, a stored 3 gives on with "3".
    if (!row.low_stock_alert || *row.low_stock_alert < 1) {
        m_hasLowStockAlert = false;
        set("lowStock", QString());
    } else {
        m_hasLowStockAlert = true;
        set("lowStock", QString::number(*row.low_stock_alert));
    }

    // Compared in lower case, so "Batch" and "batch" are the same. A missing or unknown word falls
    // back to 0, no tracking.
    const QString tracking = row.tracking_type.value_or(QStringLiteral("none")).toLower();
    m_trackingType = tracking == QLatin1String("batch")         ? 1
                     : tracking == QLatin1String("imei_serial") ? 2
                                                                : 0;
    // Starts empty and is stored below in every case, so serials left in the state by another
    // product are replaced even when this row has no tracking.
    QList<ImeiEntry> serials;
    if (m_trackingType != 0) {
        for (const ImeiDatum &unit : row.imei) {
            ImeiEntry entry;
            // The key comes from the position: entry_0, entry_1 and so on. It is unique within
            // this list, while id carries the stored unit's own id.
            entry.key = QStringLiteral("entry_") + QString::number(serials.size());
            entry.id = unit.id;
            entry.number = unit.imei_number.value_or(QString());
            serials.append(std::move(entry));
        }
    }
    provider()->setImeiSerials(std::move(serials));

    m_existingImages.clear();
    if (!row.images.isEmpty()) {
        m_existingImages = row.images;
        m_thumbnailIndex = -1;
    }
    // The thumbnail goes last. If its name is also among the images it stands in the list twice,
    // which _deleteExistingImage() takes into account.
    if (row.thumbnail) {
        m_existingImages.append(*row.thumbnail);
    }
}

// Second half of loading. A new item gets a piece unit and one base level; an edited row has its
// stored unit text matched to a listed unit before its levels are built from it.
void ServiceAdd::afterUnits() {
    const QList<UniListDatum> &units = provider()->businessUnits();
    const QPointer<ServiceAdd> self(this);
    if (!m_isEdit) {
        m_selectedUnit.reset();
        setupBasePackaging();
        // The base level is set up again once the slabs are there. This adds no second level,
        // because ensureBaseLevel() returns as soon as one exists.
        ProductFormTaxSlabs::instance().ensureLoaded(this, [self](bool) {
            if (self) {
                self->setupBasePackaging();
                self->refresh();
            }
        });
    } else {
        const QString stored = m_row->unit_type.value_or(QString()).trimmed();
        std::optional<UniListDatum> found;
        // The stored text may be a unit's name or its code. The whole list is searched by name
        // first and by code after that, both ignoring case: a stored "kg" finds a unit named
        // Kilogram with code KG in the second search.
        if (!stored.isEmpty()) {
            for (const auto &unit : units) {
                if (unit.unit_name.value_or(QString()).compare(stored, Qt::CaseInsensitive) == 0) {
                    found = unit;
                    break;
                }
            }
            if (!found) {
                for (const auto &unit : units) {
                    if (unit.unit_code.value_or(QString()).compare(stored, Qt::CaseInsensitive) ==
                        0) {
                        found = unit;
                        break;
                    }
                }
            }
        }
        // No match falls back to a piece unit and then to the first one, so found stays empty only
        // for an empty unit list.
        if (!found) {
            found = pieceUnitOf(units, true);
        }
        // The field shows the matched unit's own name, so a stored code is replaced by the full
        // name. The stored text remains when there is no unit or the unit has no name.
        const QString unitName =
            found && found->unit_name && !found->unit_name->isEmpty() ? *found->unit_name : stored;
        controller(QStringLiteral("unit"))->setText(unitName);
        // Unit and unit text must be set before the levels are loaded, because
        // loadPackagingForEdit() copies both into the base level of a row that has no units of its
        // own.
        m_selectedUnit = found;
        loadPackagingForEdit();
        ProductFormTaxSlabs::instance().ensureLoaded(this, [self](bool) {
            if (!self) {
                return;
            }
            // The row stores a percentage but no slab label, so the slab is found by comparing
            // parsed decimals instead of texts. Text that does not parse counts as a default
            // Decimal on both sides. The first equal slab gives its label and tax type; the row's
            // own GST and cess percentages stay.
            const auto own = Decimal::parse(QStringView(self->m_gstPercent).trimmed());
            const Decimal percent = own.value_or(Decimal());
            for (const Result &slab : ProductFormTaxSlabs::instance().slabs()) {
                const auto slabPercent =
                    Decimal::parse(QStringView(slab.gst_percent.value_or(QString())).trimmed());
                if (slabPercent.value_or(Decimal()) == percent) {
                    self->m_gstSlabLabel = slab.label.value_or(QStringLiteral("None"));
                    self->m_gstTaxType = slab.tax_type.value_or(QString());
                    break;
                }
            }
            self->refresh();
        });
    }
    // Runs after both branches, so for serial tracking the piece unit replaces the one chosen
    // above. If the list has no piece unit, just the field text becomes Piece.
    if (m_trackingType == 2) {
        if (const auto piece = pieceUnitOf(units, false)) {
            m_selectedUnit = piece;
            controller(QStringLiteral("unit"))
                ->setText(piece->unit_name.value_or(QStringLiteral("Piece")));
        } else {
            controller(QStringLiteral("unit"))->setText(QStringLiteral("Piece"));
        }
    }
    refresh();
}

// Makes sure that level 0 exists, which edits by index rely on. Existing levels are left alone; a
// new one takes the prices and unit the form holds at this moment.
void ServiceAdd::ensureBaseLevel() {
    if (!provider()->packagingVariants().isEmpty()) {
        return;
    }
    PackagingVariant base;
    // Milliseconds since 1970 plus the position make the key, for example 1700000000000_0.
    base.key = QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral("_0");
    base.salePrice = controller(QStringLiteral("salePrice"))->text();
    base.purchasePrice = controller(QStringLiteral("purchasePrice"))->text();
    base.unit = m_selectedUnit;
    base.isBase = true;
    provider()->setPackagingVariants({base});
}

// Gives a new item its piece unit and brings level 0 into line with it. An edited row returns at
// once, since its levels come from what was stored and must not be reset to pieces.
void ServiceAdd::setupBasePackaging() {
    if (m_isEdit) {
        return;
    }
    // The first unit is allowed as a fallback here, so a list without pieces still gives the item
    // a real unit.
    if (const auto unit = pieceUnitOf(provider()->businessUnits(), true)) {
        m_selectedUnit = unit;
        controller(QStringLiteral("unit"))
            ->setText(unit->unit_name.value_or(QStringLiteral("Piece")));
    }
    ensureBaseLevel();
    const std::optional<UniListDatum> unit = m_selectedUnit;
    // Unit, label and conversion are written even when the level already existed, while its prices
    // stay. With no unit at hand the label alone says Piece, which is enough for the unit check in
    // onSavePressed().
    provider()->editPackagingVariant(0, [unit](PackagingVariant &level) {
        level.isBase = true;
        if (unit) {
            level.unit = unit;
            level.unitLabel = unit->unit_name.value_or(QStringLiteral("Piece"));
        } else {
            level.unitLabel = QStringLiteral("Piece");
        }
        level.conversion = QStringLiteral("1");
    });
}

// The stored product's levels from its units, its stock spread over them and its batches
// as batch rows.
void ServiceAdd::loadPackagingForEdit() {
    AddBusinesProvider *state = provider();
    const StockListDatum &row = *m_row;
    QList<PackagingVariant> levels = productlevels::levelsFromStored(
        row, state->businessUnits(), controller(QStringLiteral("salePrice"))->text(),
        controller(QStringLiteral("purchasePrice"))->text());
    // A row without stored units still needs its base level tied to the unit found in
    // afterUnits(). Taking first() relies on levelsFromStored() giving at least one level even
    // then.
    if (row.units.isEmpty()) {
        PackagingVariant &base = levels.first();
        base.unit = m_selectedUnit;
        const QString unitName = controller(QStringLiteral("unit"))->text();
        base.unitLabel = m_selectedUnit ? m_selectedUnit->unit_name.value_or(unitName) : unitName;
    }
    // The form's price field shows the base level's price, so both start from the same text.
    controller(QStringLiteral("salePrice"))->setText(levels.first().salePrice);
    state->setPackagingVariants(levels);
    // Always this product's own batches: rows left by a form opened before would be saved
    // under this product with that product's batch ids.
    state->setBatches(productlevels::batchRowsFromStored(row, levels));
}

// Clears the typed stock of each level and keeps prices and units. It is called when stock
// tracking goes off, so that old quantities do not stay behind in the levels. The edits go through
// the state by index.
void ServiceAdd::emptyLevelStock() {
    for (qsizetype i = 0; i < provider()->packagingVariants().size(); ++i) {
        provider()->editPackagingVariant(i,
                                         [](PackagingVariant &level) { level.stockQty.clear(); });
    }
}

// ---- controls ----------------------------------------------------------------------

void ServiceAdd::chooseItemKind(int kind) {
    // The kind of an edited row is fixed, and choosing the present kind again must not reset what
    // has been entered.
    if (m_isEdit || kind == m_itemKind) {
        return;
    }
    // A change of kind ends in _resetInventoryTracking(), which drops batches and serials. With
    // tracking on the change is therefore refused, even when no rows have been entered, and
    // tracking has to be set to none first.
    if (m_trackingType == 1) {
        Util::showSnackBar(this, tr(QStringLiteral("servicesnackbar")));
        return;
    }
    if (m_trackingType == 2) {
        Util::showSnackBar(this, tr(QStringLiteral("servicenosnack")));
        return;
    }
    m_itemKind = kind;
    // The new kind starts without stock tracking and with no food type chosen. Kind 0 begins with
    // kitchen tickets on, the others with them off and their level stock emptied.
    m_isStockTracked = false;
    m_foodType = 0;
    if (kind == 0) {
        m_isKotApplicable = true;
    } else {
        m_isKotApplicable = false;
        emptyLevelStock();
    }
    _resetInventoryTracking();
    refresh();
}

// Stock tracking and kitchen tickets exclude each other, so turning one on turns the other off.
// Turning stock off also empties the level stock and removes batch and serial tracking, which make
// no sense without it.
void ServiceAdd::setStockTracked(bool on) {
    m_isStockTracked = on;
    if (on) {
        m_isKotApplicable = false;
    } else {
        emptyLevelStock();
        _resetInventoryTracking();
    }
    refresh();
}

void ServiceAdd::setKotApplicable(bool on) {
    if (on && m_isStockTracked && m_trackingType != 0) {
        // Stock tracking goes off with kitchen tickets on, and with it batch or serial
        // tracking, as the stock switch does; entered rows are not dropped unasked.
        AddBusinesProvider *state = provider();
        // A single batch row with a blank number is an untouched starter row and does not count as
        // data. One row with a number, or two rows of whatever content, do count and stop the
        // switch.
        const bool batchData = m_trackingType == 1 && !state->batches().isEmpty() &&
                               !(state->batches().size() == 1 &&
                                 state->batches().first().batchNumber.trimmed().isEmpty());
        if (batchData || (m_trackingType == 2 && !state->imeiSerials().isEmpty())) {
            Util::showSnackBar(
                this, batchData
                          ? QStringLiteral("Batch data exists. Clear Batch first to switch.")
                          : QStringLiteral("IMEI/Serial data exists. Clear IMEI first to switch."));
            // The flag has not changed, so refreshing lets the switch fall back to its earlier
            // position.
            refresh();
            return;
        }
    }
    m_isKotApplicable = on;
    if (on) {
        m_isStockTracked = false;
        emptyLevelStock();
        _resetInventoryTracking();
    }
    refresh();
}

// 2 is non-vegetarian and 1 vegetarian. After the first use the value is no longer 0; a change of
// item kind sets it back to unchosen.
void ServiceAdd::setFoodNonVeg(bool on) {
    m_foodType = on ? 2 : 1;
    refresh();
}

// Switches tracking and then opens the page for the chosen type. Choosing the active type again
// skips the switch but still opens its page, so the rows can be edited.
void ServiceAdd::chooseTrackingType(int type) {
    AddBusinesProvider *state = provider();
    if (type != m_trackingType) {
        // Leaving batch tracking drops a single blank starter row silently; other batch rows block
        // the change until the user clears them.
        if (m_trackingType == 1 && !state->batches().isEmpty()) {
            if (state->batches().size() == 1 &&
                state->batches().first().batchNumber.trimmed().isEmpty()) {
                state->setBatches({});
            } else {
                Util::showSnackBar(
                    this, QStringLiteral("Batch data exists. Clear Batch first to switch."));
                return;
            }
        }
        // Here one serial row is enough to block the change, even a blank one.
        if (m_trackingType == 2 && !state->imeiSerials().isEmpty()) {
            Util::showSnackBar(
                this, QStringLiteral("IMEI/Serial data exists. Clear IMEI first to switch."));
            return;
        }
        // Set after both refusals, so a blocked change leaves the type and the lists as they were.
        // The list that the new type does not use is emptied.
        m_trackingType = type;
        if (type == 1) {
            state->setImeiSerials({});
        } else if (type == 2) {
            state->setBatches({});
        } else {
            state->setImeiSerials({});
            state->setBatches({});
        }
        refresh();
    }
    if (type == 1) {
        openBatchPage();
    } else if (type == 2) {
        openSerialPage();
    }
}

// Opens the batch page on a copy of the present rows and tidies the state's list when it closes.
// Nothing happens when the form is not inside a navigator.
void ServiceAdd::openBatchPage() {
    if (hooks().openBatchPage) {
        hooks().openBatchPage(this);
        return;
    }
    Navigator *navigator = Navigator::of(this);
    if (navigator == nullptr) {
        return;
    }
    const QList<BatchEntry> rows = provider()->batches();
    const QPointer<ServiceAdd> self(this);
    navigator->pushPage(
        QStringLiteral("AddBatchPage"),
        [rows](QWidget *parent) {
            // An empty list is passed as no value, so the page can tell "nothing entered yet" from
            // a given list.
            std::optional<QList<BatchEntry>> given;
            if (!rows.isEmpty()) {
                given = rows;
            }
            return new AddBatchPage(given, nullptr, parent);
        },
        Completion<QVariant>(this, [self](const QVariant &answer) {
            if (!self) {
                return;
            }
            AddBusinesProvider *state = self->provider();
            if (answer.isValid()) {
                // The page handed the business state's own rows back: they stay.
                self->refresh();
                return;
            }
            // Left without an answer, the page may have put blank rows into the state. Rows
            // without a batch number are dropped, so that a starter row does not later count as a
            // batch: of "A1", "" and "B2", two remain.
            QList<BatchEntry> kept;
            for (const BatchEntry &row : state->batches()) {
                if (!row.batchNumber.trimmed().isEmpty()) {
                    kept.append(row);
                }
            }
            state->setBatches(kept);
        }));
}

// The tracking type is copied for the page, which is built later. No completion is passed, so
// nothing is tidied here on return, unlike the batch page.
void ServiceAdd::openSerialPage() {
    if (hooks().openSerialPage) {
        hooks().openSerialPage(this);
        return;
    }
    if (Navigator *navigator = Navigator::of(this)) {
        const int mode = m_trackingType;
        navigator->pushPage(QStringLiteral("AddserialNO"),
                            [mode](QWidget *parent) { return new AddserialNO(mode, parent); });
    }
}

// Turning the alert off also empties the threshold, because draft() copies the field's text
// whatever the flag says.
void ServiceAdd::setLowStockAlert(bool on) {
    m_hasLowStockAlert = on;
    if (!on) {
        controller(QStringLiteral("lowStock"))->clear();
    }
    refresh();
}

// Takes over the slab with this label. Label, percentage, cess and tax type are set together,
// since draft() carries them side by side and a mix of two slabs would be wrong. An unknown label
// leaves the four as they are.
void ServiceAdd::chooseGstSlab(const QString &label) {
    for (const Result &slab : ProductFormTaxSlabs::instance().slabs()) {
        if (slab.label.value_or(QString()) == label) {
            m_gstSlabLabel = slab.label.value_or(QString());
            m_gstPercent = slab.gst_percent.value_or(QStringLiteral("0"));
            m_cessPercent = slab.cess_percent.value_or(QString());
            m_gstTaxType = slab.tax_type.value_or(QString());
            break;
        }
    }
    refresh();
}

// Drops the tracking type and both row lists. The stock flag and the level stock are not touched
// here, so callers set those themselves.
void ServiceAdd::_resetInventoryTracking() {
    m_trackingType = 0;
    provider()->setBatches({});
    provider()->setImeiSerials({});
}

// One category of the selected business that allows food types is enough. The flag is compared as
// the text "1", and with no business selected the answer is no.
bool ServiceAdd::_isFoodTypeAllowed() const {
    const auto &business = provider()->selectedBusiness();
    if (!business) {
        return false;
    }
    for (const CategoryMapping &mapping : business->category_mappings) {
        if (mapping.is_food_type_allow.value_or(QString()) == QLatin1String("1")) {
            return true;
        }
    }
    return false;
}

// ---- name and suggestions ----------------------------------------------------------

// Typing changes the name only: the HSN, prices and stock stay as they are (an edited
// product's among them); only the chosen suggestion and its picture are let go.
void ServiceAdd::onNameChanged(const QString &text) {
    // Equal text means that the field still shows the chosen product, so its id stays. This is
    // also how chooseSuggestion() can set the name field without losing the id it has just stored.
    if (text != m_selectedProductName) {
        m_selectedProductId.clear();
        if (m_autocompleteImageFile) {
            // The member is emptied while its path is taken, so the form no longer refers to a
            // picture that is leaving the list. Index -1 stands for no thumbnail.
            const QString path = *std::exchange(m_autocompleteImageFile, std::nullopt);
            QStringList images = pickedImages();
            images.removeAll(path);
            replaceImages(images, std::nullopt, -1);
        }
    }
    refresh();
}

// The name is settled first: _autoSetWebImage() does not search while a suggestion's id is set,
// and onNameChanged() clears that id when the text no longer matches.
void ServiceAdd::onNameEditingComplete() {
    onNameChanged(controller(QStringLiteral("name"))->text());
    _autoSetWebImage();
}

// Fills the form from a known product: id, HSN, names, prices, picture and base level. The picture
// found automatically for the typed name goes first, since the suggestion can bring its own.
void ServiceAdd::chooseSuggestion(const ProductAutocompDatum &suggestion) {
    _removeAutoWebImage();
    m_selectedProductId =
        suggestion.product_id ? QString::number(*suggestion.product_id) : QString();
    controller(QStringLiteral("hsn"))->setText(suggestion.hsn.value_or(QString()));
    // Must be set before the name field's text. Otherwise a change handler would compare the new
    // text with the old name and clear the id.
    m_selectedProductName = suggestion.name.value_or(suggestion.product_name.value_or(QString()));
    controller(QStringLiteral("name"))->setText(m_selectedProductName);
    const QString sale = suggestion.selling_price.value_or(QString());
    controller(QStringLiteral("salePrice"))->setText(sale);
    controller(QStringLiteral("purchasePrice"))
        ->setText(suggestion.purchase_price.value_or(QString()));
    _addAutocompleteThumbnail(suggestion.thumbnail.value_or(QString()).trimmed());
    // Level 0 must exist before it is edited. Its typed stock is cleared and its price taken from
    // the suggestion, so the price field and the base level show the same text.
    ensureBaseLevel();
    const std::optional<UniListDatum> unit = m_selectedUnit;
    provider()->editPackagingVariant(0, [sale, unit](PackagingVariant &level) {
        level.stockQty.clear();
        level.salePrice = sale;
        if (unit) {
            level.unit = unit;
            level.unitLabel = unit->unit_name.value_or(QString());
        }
    });
    refresh();
}

// ---- item code -----------------------------------------------------------------------

void ServiceAdd::_onItemCodeChanged(const QString &text) {
    // Runs on each change of the code field and starts the delayed check. Until an answer comes
    // the availability is unset, which means not known and is different from taken.
    const QString code = text.trimmed();
    m_skuDebounce->stop();
    // An answer still on its way is for a code the field no longer holds.
    ++m_skuRequest;
    m_skuMessage.clear();
    // An empty code needs no check, and as no timer is started, the checking flag has to be ended
    // here. For other text a check already marked as running stays so until the new one finishes.
    if (code.isEmpty()) {
        m_skuChecking = false;
        m_skuAvailable.reset();
    } else {
        m_skuAvailable.reset();
        m_skuDebounce->start();
    }
    refresh();
}

// Asks whether the code is free and stores the answer as free, taken or unknown. For an edited row
// its own stock id goes along with the code.
void ServiceAdd::_checkSkuAvailability(const QString &code) {
    m_skuChecking = true;
    m_skuMessage.clear();
    refresh();
    std::optional<QString> stockId;
    if (m_isEdit && m_row->stock_id) {
        stockId = QString::number(*m_row->stock_id);
    }
    const QPointer<ServiceAdd> self(this);
    // The number identifies this check. If this one is 5 and the user types again, the counter
    // becomes 6, and the answer carrying 5 no longer matches.
    const quint64 request = ++m_skuRequest;
    // Each answer ends its own check, whether or not the form is shown meanwhile; only the
    // answer for the code last asked about counts.
    ItemCodeRequests::check(code, stockId, this,
                            [self, request](ItemCodeRequests::CheckOutcome outcome) {
                                // Typing, a new check or a new code since then made this answer
                                // stale.
                                if (!self || request != self->m_skuRequest) {
                                    // Returns without ending the checking flag, because the flag
                                    // now belongs to the newer request.
                                    return;
                                }
                                using Outcome = ItemCodeRequests::CheckOutcome;
                                // A definite answer becomes true or false. The remaining outcome
                                // leaves the value unset and shows the timeout message instead.
                                if (outcome == Outcome::free || outcome == Outcome::taken) {
                                    self->m_skuAvailable = outcome == Outcome::free;
                                } else {
                                    // A lost answer must not hold the save for good: give up and
                                    // say so.
                                    self->m_skuAvailable.reset();
                                    self->m_skuMessage = ItemCodeRequests::kCheckTimedOutMessage;
                                    Util::showSnackBar(self, self->m_skuMessage);
                                }
                                self->m_skuChecking = false;
                                self->refresh();
                            });
}

// Fetches a new code, writes it into the field and has it checked. Raising the counter first makes
// the answers of earlier checks stale, so they cannot mark the new code.
void ServiceAdd::_regenerateSku() {
    ++m_skuRequest;
    m_skuChecking = true;
    m_skuAvailable.reset();
    m_skuMessage.clear();
    refresh();
    // Started before the request, so that even an immediate answer finds the timer running and
    // stops it.
    m_generateFallback->start(ItemCodeRequests::generateFallbackMs());
    const QPointer<ServiceAdd> self(this);
    ItemCodeRequests::generate(this, [self](const ItemCodeRequests::GenerateAnswer &answer) {
        if (!self) {
            return;
        }
        self->m_generateFallback->stop();
        if (!answer.answered) {
            self->m_skuChecking = false;
            self->refresh();
            return;
        }
        if (!answer.code.isEmpty()) {
            self->controller(QStringLiteral("itemCode"))->setText(answer.code);
            // A generated code is checked like a typed one. The checking flag stays on through
            // both steps and ends with the check's answer.
            self->_checkSkuAvailability(answer.code);
            return;
        }
        // An answer with an empty code clears the field, so the old code does not stay behind
        // looking accepted.
        self->controller(QStringLiteral("itemCode"))->clear();
        self->m_skuChecking = false;
        self->m_skuAvailable.reset();
        self->refresh();
    });
}

void ServiceAdd::_showSkuErrorDialog() {
    const QPointer<ServiceAdd> self(this);
    Util::showAdaptiveSheet(this, [self](QWidget *parent) {
        auto *sheet = new QWidget(parent);
        sheet->setObjectName(QStringLiteral("skuErrorSheet"));
        auto *column = new QVBoxLayout(sheet);
        column->setContentsMargins(20, 20, 20, 20);
        auto *icon = new MaterialIcon(QStringLiteral("error"), 40, QColor(0xE5, 0x39, 0x35), sheet);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto *title = formHeading(QStringLiteral("Item Code Not Available"), sheet);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto *text = formHint(
            QStringLiteral("This item code is already in use. Generate a new one automatically?"),
            sheet);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto *buttons = new QHBoxLayout;
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
        cancel->setObjectName(QStringLiteral("skuCancel"));
        auto *generate = new QPushButton(QStringLiteral("Generate New Code"), sheet);
        generate->setObjectName(QStringLiteral("skuGenerate"));
        QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] {
            if (NavRoute *route = NavRoute::of(sheet)) {
                route->close();
            }
        });
        // The sheet is closed before the new code is requested. The form is tested separately,
        // because the sheet's button may be pressed when the form is already gone.
        QObject::connect(generate, &QPushButton::clicked, sheet, [sheet, self] {
            if (NavRoute *route = NavRoute::of(sheet)) {
                route->close();
            }
            if (self) {
                self->_regenerateSku();
            }
        });
        buttons->addWidget(cancel);
        buttons->addWidget(generate);
        column->addLayout(buttons);
        return sheet;
    });
}

void ServiceAdd::_pickDate() {
    if (QWidget *focused = focusWidget()) {
        focused->clearFocus();
    }
    // The picker opens at the date in the field. When the field is empty it uses the row's update
    // date or today, and when the text cannot be read it uses today.
    QDate initial =
        m_isEdit && m_row->last_updated ? m_row->last_updated->date() : ShopClock::today();
    const QString text = controller(QStringLiteral("date"))->text().trimmed();
    if (!text.isEmpty()) {
        initial = productform::readAsOfDate(text).value_or(ShopClock::today());
    }
    const QPointer<ServiceAdd> self(this);
    showAppDatePicker(
        this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1),
        Completion<std::optional<QDate>>(this, [self](const std::optional<QDate> &date) {
            // No date means that the picker was dismissed, and the field keeps its text.
            if (self && date) {
                self->controller(QStringLiteral("date"))->setText(productform::displayDate(*date));
                self->refresh();
            }
        }));
}

// ---- pictures ------------------------------------------------------------------------

int ServiceAdd::usedImages() const {
    // Picked and stored pictures share the limit kMaxImages. Code that adds a picture asks here
    // again just before adding, because downloads can finish in between.
    return int(pickedImages().size() + m_existingImages.size());
}

// The time in milliseconds keeps names apart. The position does so for files named within the same
// millisecond: prefix web_img_ at position 2 gives web_img_1700000000000_2.jpg.
QString ServiceAdd::newFileName(const QString &prefix, int position) const {
    QString name = prefix + QString::number(QDateTime::currentMSecsSinceEpoch());
    if (position >= 0) {
        name += QStringLiteral("_") + QString::number(position);
    }
    return name + QStringLiteral(".jpg");
}

// Stores list, thumbnail and thumbnail index together. The path and the index must describe the
// same picture, or -1 goes with no path. The index is set first, so code reacting to the state's
// setters does not see the old one.
void ServiceAdd::replaceImages(QStringList images, std::optional<QString> thumbnail, int index) {
    m_thumbnailIndex = index;
    provider()->setProductImages(std::move(images));
    provider()->setProductThumbnail(std::move(thumbnail));
}

// Deletes by path, because positions shift as other pictures come and go. A path that is no longer
// in the list does nothing.
void ServiceAdd::removePicked(const QString &path) {
    const int index = int(pickedImages().indexOf(path));
    if (index >= 0) {
        _deleteImage(index);
    }
}

void ServiceAdd::_setAsThumbnail(int index) {
    const QStringList images = pickedImages();
    if (index < 0 || index >= images.size()) {
        return;
    }
    m_thumbnailIndex = index;
    provider()->setProductThumbnail(images.at(index));
    refresh();
}

// Removes one picked picture and each record of it: its web address, so that the search no longer
// counts it as added, and its role as an automatic picture.
void ServiceAdd::_deleteImage(int index) {
    QStringList images = pickedImages();
    if (index < 0 || index >= images.size()) {
        return;
    }
    const QString path = images.takeAt(index);
    m_webImageSources.remove(path);
    if (m_autocompleteImageFile == path) {
        m_autocompleteImageFile.reset();
    }
    if (m_autoWebImageFile == path) {
        m_autoWebImageFile.reset();
    }
    // Later pictures move down by one. With the thumbnail at 2, deleting 0 moves it to 1, deleting
    // 3 leaves it at 2, and deleting 2 itself leaves no thumbnail. An index of -1 stays -1.
    if (index == m_thumbnailIndex) {
        replaceImages(images, std::nullopt, -1);
    } else {
        const int thumb = index < m_thumbnailIndex ? m_thumbnailIndex - 1 : m_thumbnailIndex;
        replaceImages(images, provider()->productThumbnail(), thumb);
    }
    refresh();
}

void ServiceAdd::_deleteExistingImage(int index) {
    if (index < 0 || index >= m_existingImages.size()) {
        return;
    }
    // The save tells the server, so the picture leaves the product there too.
    const QString name = m_existingImages.takeAt(index);
    // A name can stand in the list twice, as image and as thumbnail. It is noted as removed when
    // its last copy goes; noting it sooner would have the save remove a picture the form still
    // shows.
    if (!m_existingImages.contains(name)) {
        m_removedImages.append(name);
    }
    refresh();
}

// Appends new files and makes the first picture of the whole list the thumbnail, so an earlier
// picked picture takes precedence over the new ones. The early return also ensures that first()
// has an element.
void ServiceAdd::placeDownloaded(const QStringList &files) {
    if (files.isEmpty()) {
        return;
    }
    QStringList images = pickedImages();
    images.append(files);
    replaceImages(images, images.first(), 0);
    refresh();
}

// Shows the sheet with gallery, camera and web search. The steps after a choice are written first,
// as a function that gallery and camera share.
void ServiceAdd::pickImages() {
    const QPointer<ServiceAdd> self(this);
    const auto afterSource = [self](ImageSource source) {
        if (!self) {
            return;
        }
        const int used = self->usedImages();
        if (used >= kMaxImages) {
            Util::showSnackBar(self, QStringLiteral("You can upload a maximum of 5 images"));
            return;
        }
        if (source == ImageSource::camera) {
            FilePickerServices::current().pickImage(ImageSource::camera, 25,
                                                    [self](std::optional<QString> file) {
                                                        if (self && file) {
                                                            self->placeDownloaded({*file});
                                                        }
                                                    });
            return;
        }
        FilePickerServices::current().pickFiles(
            {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")},
            [self](QStringList files) {
                if (!self || files.isEmpty()) {
                    return;
                }
                // Counted again after the file dialog, since pictures may have arrived while it
                // was open. With 3 used and 4 files chosen, 2 places are left and the first 2
                // files are taken.
                const int places = kMaxImages - self->usedImages();
                if (places <= 0) {
                    Util::showSnackBar(self,
                                       QStringLiteral("You can upload a maximum of 5 images"));
                    return;
                }
                self->placeDownloaded(files.mid(0, places));
            });
    };
    Util::AdaptiveSheetOptions options;
    options.maxDialogWidth = 420;
    Util::showAdaptiveSheet(
        this,
        [self, afterSource](QWidget *parent) {
            auto *sheet = new QWidget(parent);
            sheet->setObjectName(QStringLiteral("imageSourceSheet"));
            auto *column = new QVBoxLayout(sheet);
            column->setContentsMargins(16, 16, 16, 16);
            column->addWidget(formHeading(QStringLiteral("Actions"), sheet));
            auto *row = new QHBoxLayout;
            // Wraps an action so that the sheet closes before it runs. Otherwise the picker or the
            // search sheet would open on top of this one.
            const auto choose = [sheet](std::function<void()> then) {
                return [sheet, then] {
                    if (NavRoute *route = NavRoute::of(sheet)) {
                        route->close();
                    }
                    then();
                };
            };
            QWidget *gallery = FilePickerBottomSheet::icons(
                QStringLiteral("photo_library"), QStringLiteral("Gallery"),
                choose([afterSource] { afterSource(ImageSource::gallery); }), sheet);
            gallery->setObjectName(QStringLiteral("sourceGallery"));
            QWidget *camera = FilePickerBottomSheet::icons(
                QStringLiteral("camera_alt"), QStringLiteral("Camera"),
                choose([afterSource] { afterSource(ImageSource::camera); }), sheet);
            camera->setObjectName(QStringLiteral("sourceCamera"));
            QWidget *web = FilePickerBottomSheet::icons(
                QStringLiteral("search"), QStringLiteral("Search Web"), choose([self] {
                    if (self) {
                        self->_openWebImageSearch();
                    }
                }),
                sheet);
            web->setObjectName(QStringLiteral("sourceWeb"));
            row->addWidget(gallery);
            row->addWidget(camera);
            row->addWidget(web);
            column->addLayout(row);
            return sheet;
        },
        {}, options);
}

// A search without a result becomes an empty list, so the sheet gets an answer in both cases.
void ServiceAdd::_searchWebImages(const QString &query, QObject *context,
                                  std::function<void(const QList<SearchImageDatum> &)> done) {
    ProductImageSearch::search(query, context,
                               [done](const std::optional<QList<SearchImageDatum>> &hits) {
                                   done(hits.value_or(QList<SearchImageDatum>()));
                               });
}

void ServiceAdd::_openWebImageSearch() {
    const int used = usedImages();
    // Clamped because a stored product may already have more than the limit: 7 used gives 0
    // places, not -2.
    const int remaining = std::clamp(kMaxImages - used, 0, kMaxImages);
    if (remaining == 0) {
        Util::showSnackBar(this, QStringLiteral("You already have 5 images"));
        return;
    }
    const QPointer<ServiceAdd> self(this);
    WebImageSearchBottomSheet::Params params;
    params.initialQuery = controller(QStringLiteral("name"))->text().trimmed();
    params.search = [self](const QString &query, QObject *context,
                           Completion<QList<SearchImageDatum>> done) {
        // The sheet waits for an answer to its search, so done is called even when the form is
        // gone.
        if (!self) {
            done({});
            return;
        }
        self->_searchWebImages(query, context,
                               [done](const QList<SearchImageDatum> &found) { done(found); });
    };
    params.maxSelectable = remaining;
    params.alreadyPresent = used;
    // Iterating the hash gives its values, the web addresses, not the file paths. The sheet uses
    // them as the pictures already added.
    for (const QString &address : std::as_const(m_webImageSources)) {
        params.alreadyAdded.insert(address);
    }
    params.onAdd = [self](const QList<SearchImageDatum> &chosen) {
        if (self && !chosen.isEmpty()) {
            self->_downloadAndAddSelectedImages(chosen);
        }
    };
    Util::AdaptiveSheetOptions options;
    options.maxDialogWidth = 560;
    options.showCloseButton = false;
    Util::showAdaptiveSheet(
        this, [params](QWidget *parent) { return new WebImageSearchBottomSheet(params, parent); },
        {}, options);
}

// Downloads the chosen pictures one by one and places them together at the end. The choice is cut
// to the free places before downloading, and the result is cut again afterwards.
void ServiceAdd::_downloadAndAddSelectedImages(const QList<SearchImageDatum> &results) {
    const int used = usedImages();
    if (used >= kMaxImages) {
        Util::showSnackBar(this, QStringLiteral("You can upload a maximum of 5 images"));
        return;
    }
    const QList<SearchImageDatum> taken = results.mid(0, kMaxImages - used);
    if (taken.size() < results.size()) {
        Util::showSnackBar(this, QStringLiteral("You can upload a maximum of 5 images"));
    }
    // Shared by the callbacks through a shared pointer, because the downloads go on after this
    // method has returned.
    struct Run {
        QStringList files;
        QHash<QString, QString> sources;
        int pending = 0;
        LoadingHandle loading;
    };
    auto run = std::make_shared<Run>();
    run->loading = showLoading(this);
    const QPointer<ServiceAdd> self(this);
    const auto finish = [self, run] {
        // Comes before the test for the form, so that the loading display also goes away when the
        // form was closed meanwhile.
        hideLoading(run->loading);
        if (!self) {
            return;
        }
        if (run->files.isEmpty()) {
            Util::showSnackBar(self, QStringLiteral("Failed to download selected images"));
            return;
        }
        // Places may have gone while the pictures came: the limit holds after the download.
        const int places = kMaxImages - self->usedImages();
        // The lower bound of 0 matters: mid() reads a length of -1 as "to the end" and would keep
        // all files just when there is no place left.
        const QStringList kept = run->files.mid(0, std::max(places, 0));
        // Addresses are recorded for the kept files alone, so a picture that found no place can be
        // chosen again in the search.
        for (const QString &file : kept) {
            self->m_webImageSources.insert(file, run->sources.value(file));
        }
        if (kept.size() < run->files.size()) {
            Util::showSnackBar(self, QStringLiteral("You can upload a maximum of 5 images"));
        }
        self->placeDownloaded(kept);
    };
    // One after the other, in the order chosen, so the pictures keep that order.
    auto next = std::make_shared<std::function<void(int)>>();
    *next = [self, run, taken, finish, next](int i) {
        if (i >= taken.size()) {
            finish();
            // The step holds itself; let go of it once it has returned.
            QTimer::singleShot(0, [next] { *next = nullptr; });
            return;
        }
        const SearchImageDatum &result = taken.at(i);
        const QString address =
            result.image_url ? *result.image_url : result.thumbnail.value_or(QString());
        // A hit without an address is skipped. If the form is gone, the remaining hits are skipped
        // as well, which brings the chain to finish() without further downloads.
        if (address.isEmpty() || !self) {
            (*next)(i + 1);
            return;
        }
        // No context object is passed, unlike in the other downloads here, because the chain must
        // reach finish() to end the loading display even after the form is closed.
        WebPictureDownload::instance().download(
            address, self->newFileName(QStringLiteral("web_img_"), i), nullptr,
            [run, next, address, i](const WebPictureFile &file) {
                // A failed picture is logged and left out, and the chain goes on. finish() reports
                // a failure when none came through.
                if (file.ok) {
                    run->files.append(file.path);
                    run->sources.insert(file.path, address);
                } else {
                    qCDebug(lcProductForm).noquote()
                        << "Failed to download image:" << address << ", error:" << file.error;
                }
                (*next)(i + 1);
            });
    };
    (*next)(0);
}

// Puts a suggestion's stored picture into the list as the thumbnail. There is at most one such
// picture, so the one from an earlier suggestion is removed first, which also frees its place.
void ServiceAdd::_addAutocompleteThumbnail(const QString &name) {
    if (m_autocompleteImageFile) {
        removePicked(*std::exchange(m_autocompleteImageFile, std::nullopt));
    }
    const auto url = WebPictureDownload::storedPictureUrl(name);
    if (!url || usedImages() >= kMaxImages) {
        refresh();
        return;
    }
    const QPointer<ServiceAdd> self(this);
    WebPictureDownload::instance().download(
        url->toString(QUrl::FullyEncoded), newFileName(QStringLiteral("auto_")), this,
        [self](const WebPictureFile &file) {
            if (!self || !file.ok) {
                return;
            }
            // Checked again on arrival: other pictures may have taken the places meanwhile.
            if (self->usedImages() >= kMaxImages) {
                return;
            }
            self->m_autocompleteImageFile = file.path;
            QStringList images = self->pickedImages();
            images.append(file.path);
            // The new picture was appended, so its index is the last one.
            self->replaceImages(images, file.path, int(images.size() - 1));
            self->refresh();
        });
}

// Takes out the picture found automatically for the typed name. The address is removed here too,
// because removePicked() does nothing when the path has already left the list.
void ServiceAdd::_removeAutoWebImage() {
    if (!m_autoWebImageFile) {
        return;
    }
    const QString path = *std::exchange(m_autoWebImageFile, std::nullopt);
    removePicked(path);
    m_webImageSources.remove(path);
}

// Looks for a picture by the typed name. It does so for new items alone, one search at a time, not
// twice in a row for the same name, and not when a suggestion or a stored picture is present.
void ServiceAdd::_autoSetWebImage() {
    const QString query = controller(QStringLiteral("name"))->text().trimmed();
    if (m_isEdit || m_autoWebImageBusy || query.isEmpty() || query == m_lastAutoImageQuery ||
        !m_selectedProductId.isEmpty() || !m_existingImages.isEmpty()) {
        return;
    }
    // A picture the user added stops the search. The automatic one does not, so it can be replaced
    // when the name changes. With no automatic picture set, each path differs from the empty
    // value.
    for (const QString &path : pickedImages()) {
        if (path != m_autoWebImageFile) {
            return;
        }
    }
    // Remembered before the answer arrives, so leaving the field again with the same name starts
    // no second search, even after one that failed.
    m_lastAutoImageQuery = query;
    m_autoWebImageBusy = true;
    refresh();
    const QPointer<ServiceAdd> self(this);
    ProductImageSearch::search(
        query, this, [self, query](const std::optional<QList<SearchImageDatum>> &hits) {
            if (!self) {
                return;
            }
            if (!hits) {
                qCDebug(lcProductForm) << "Auto web image search failed";
                self->m_autoWebImageBusy = false;
                self->refresh();
                return;
            }
            // The hits belong to a name the field no longer holds. Forgetting the query allows a
            // new search if the user goes back to that name.
            if (self->controller(QStringLiteral("name"))->text().trimmed() != query) {
                self->m_lastAutoImageQuery.clear();
                self->m_autoWebImageBusy = false;
                self->refresh();
                return;
            }
            // At most the first three hits are tried, in order, until one downloads.
            self->tryAutoHit(hits->mid(0, 3), 0, query);
        });
}

// Tries one hit and calls itself with the next index when that hit has no address or its download
// fails. Past the last hit it clears the busy flag, without which no further automatic search
// could start. The list is passed by value because the download's callback needs it later.
void ServiceAdd::tryAutoHit(QList<SearchImageDatum> hits, int index, QString query) {
    if (index >= hits.size()) {
        m_autoWebImageBusy = false;
        refresh();
        return;
    }
    const SearchImageDatum &hit = hits.at(index);
    QString address = hit.image_url.value_or(QString());
    // An empty image address counts as missing, so the thumbnail's address is tried too. It is
    // copied into a local string, because the list itself is moved away in the next step.
    if (address.isEmpty()) {
        address = hit.thumbnail.value_or(QString());
    }
    if (address.isEmpty()) {
        tryAutoHit(std::move(hits), index + 1, std::move(query));
        return;
    }
    const QPointer<ServiceAdd> self(this);
    WebPictureDownload::instance().download(
        address, newFileName(QStringLiteral("auto_web_")), this,
        [self, hits, index, query, address](const WebPictureFile &file) {
            if (!self) {
                return;
            }
            if (!file.ok) {
                qCDebug(lcProductForm).noquote() << "Auto web image download failed:" << file.error;
                self->tryAutoHit(hits, index + 1, query);
                return;
            }
            // The old automatic picture goes once its replacement has arrived, so failed downloads
            // leave it in place. Removing it before the count frees its place: with 5 used, 4
            // remain and the new one fits.
            if (self->m_autoWebImageFile) {
                const QString old = *std::exchange(self->m_autoWebImageFile, std::nullopt);
                QStringList images = self->pickedImages();
                images.removeAll(old);
                self->provider()->setProductImages(images);
                self->m_webImageSources.remove(old);
            }
            // The limit is checked on arrival too: the user may have added pictures.
            if (self->usedImages() < kMaxImages) {
                self->m_autoWebImageFile = file.path;
                self->m_webImageSources.insert(file.path, address);
                QStringList images = self->pickedImages();
                images.append(file.path);
                self->replaceImages(images, file.path, int(images.size() - 1));
            }
            self->m_autoWebImageBusy = false;
            self->refresh();
        });
}

// ---- save ----------------------------------------------------------------------------

void ServiceAdd::onSavePressed() {
    // The name is required at this point for a new item of kind 0. Other kinds and edited rows
    // pass on to the checks that follow.
    if (m_itemKind == 0 && !m_isEdit &&
        controller(QStringLiteral("name"))->text().trimmed().isEmpty()) {
        Util::showSnackBar(this, QStringLiteral("Please Enter Product Name"));
        return;
    }
    for (const PackagingVariant &level : provider()->packagingVariants()) {
        // A level needs a unit or at least a label. The label alone is accepted, so an item set up
        // as Piece without a unit list can still be saved.
        if (!level.unit && level.unitLabel.trimmed().isEmpty()) {
            Util::showSnackBar(this, QStringLiteral("Please Select Unit"));
            return;
        }
    }
    // Tested after the checks above, so a hook receives the form in the same condition as
    // ProductSave would.
    if (hooks().submit) {
        hooks().submit(this);
        return;
    }
    ProductSave::submit(this);
}

bool ServiceAdd::validateFields() {
    bool ok = m_name->field()->validate();
    if (auto *low = qobject_cast<HeadingTextFormField *>(m_lowStockBox)) {
        // validate() stands on the left of && so that it runs even when the name has failed, and
        // both fields can show their errors at once. The cast skips a low stock box that is absent
        // or of another type.
        ok = low->field()->validate() && ok;
    }
    return ok;
}

// Empties the texts and the price and stock of each level, while the levels and their units stay.
// The unit and date fields are not in the list; the date is set by _resetFormState().
void ServiceAdd::_clearAllControllers() {
    for (const char *name :
         {"name", "salePrice", "batch", "discount", "purchasePrice", "mrp", "wholesalePrice",
          "wholesaleQty", "itemCode", "openingStock", "hsn", "lowStock"}) {
        controller(QLatin1String(name))->clear();
    }
    // Only the form's record of its automatic pictures is dropped; the picture list in the state
    // is not changed here. With the last query forgotten, the same name can be searched again.
    m_autocompleteImageFile.reset();
    m_autoWebImageFile.reset();
    m_lastAutoImageQuery.clear();
    for (qsizetype i = 0; i < provider()->packagingVariants().size(); ++i) {
        provider()->editPackagingVariant(i, [](PackagingVariant &level) {
            level.salePrice.clear();
            level.stockQty.clear();
        });
    }
}

// Puts the form's choices back to their defaults and the date to today. The lists in the business
// state are not touched here.
void ServiceAdd::_resetFormState() {
    m_selectedProductId.clear();
    m_selectedProductName.clear();
    m_gstPercent.clear();
    m_cessPercent.clear();
    m_gstTaxType.clear();
    m_autocompleteImageFile.reset();
    m_purchasePriceTaxType = QStringLiteral("With Tax");
    m_gstSlabLabel = QStringLiteral("None");
    m_hasLowStockAlert = false;
    m_trackingType = 0;
    m_selectedUnit.reset();
    controller(QStringLiteral("date"))->setText(productform::displayDate(ShopClock::today()));
    refresh();
}

// Copies the form into a plain value, so the save's checks and request fields can be worked out
// without the widget. Later typing does not change a draft already taken.
ProductFormDraft ServiceAdd::draft() const {
    ProductFormDraft d;
    d.isEdit = m_isEdit;
    // m_row is read just for an edit; a new item has no row and so no stock id.
    d.stockId = m_isEdit ? m_row->stock_id : std::nullopt;
    d.itemKind = m_itemKind;
    // A stored kind 3 is saved as it was stored, not turned into a service.
    d.productType = m_itemKind == 0 ? 1 : (m_itemKind == 3 ? 3 : 2);
    // The reverse of the mapping in fillFromRow(), so an edited row keeps its tracking word when
    // nothing was changed.
    d.trackingType = m_trackingType == 1   ? QStringLiteral("batch")
                     : m_trackingType == 2 ? QStringLiteral("imei_serial")
                                           : QStringLiteral("none");
    d.foodType = m_foodType;
    // Off is sent as 2, not 0, for both flags, matching how fillFromRow() reads them.
    d.isInventoryManage = m_isStockTracked ? 1 : 2;
    d.iskotAllow = m_isKotApplicable ? 1 : 2;
    // Kind 3 comes from a stored row in fillFromRow(), which is why m_row can be read here. A new
    // item must not be given this kind.
    if (m_itemKind == 3) {
        // The form has no controls for this kind: its flags go back as they were stored.
        d.storedFlags = ProductFormDraft::StoredFlags{m_row->is_inventory_manage,
                                                      m_row->iskot_allow, m_row->food_type};
    }
    d.businessId = businessId();
    d.selectedProductId = m_selectedProductId;
    // Trims each text, so a field holding just spaces counts as empty in the checks.
    const auto text = [this](const char *name) {
        return controller(QLatin1String(name))->text().trimmed();
    };
    d.productName = text("name");
    d.salePrice = text("salePrice");
    d.purchasePrice = text("purchasePrice");
    d.discount = text("discount");
    d.mrp = text("mrp");
    d.wholesalePrice = text("wholesalePrice");
    d.wholesaleQty = text("wholesaleQty");
    d.openingStock = text("openingStock");
    d.barcode = text("itemCode");
    d.hsn = text("hsn");
    d.unitName = text("unit");
    d.lowStock = text("lowStock");
    d.lowStockAlert = m_hasLowStockAlert;
    // The field holds the date as it is displayed, so it is converted to the server's form here
    // and not copied like the other texts.
    d.asOfDate = productform::asOfDateForServer(controller(QStringLiteral("date"))->text());
    d.gstSlabLabel = m_gstSlabLabel;
    d.gstPercent = m_gstPercent;
    d.cessPercent = m_cessPercent;
    d.gstTaxType = m_gstTaxType;
    d.purchasePriceTaxType = m_purchasePriceTaxType;
    // Both are needed: an unset availability can mean that a check is running, that it timed out
    // or that there is no code, and the checking flag singles out the first case.
    d.skuChecking = m_skuChecking;
    d.skuAvailable = m_skuAvailable;
    // Stored pictures still shown and those the user removed go out separately, so the save can
    // tell the server which ones to drop.
    d.keptImages = m_existingImages;
    d.removedImages = m_removedImages;
    return d;
}

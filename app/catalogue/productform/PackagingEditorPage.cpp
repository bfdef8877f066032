/*
 * Builds a fixed frame of header, scroll area, totals box and footer once, then fills the middle
 * with one card per packaging level. Edits go from a card's callback into the business state, and
 * the state's changed signal brings them back to the page. That signal leads either to a full
 * rebuild of the cards or to new totals only, depending on whether the shape string still matches
 * the one last drawn. Callbacks name a level by its key and look up its position when they run.
 */
#include "catalogue/productform/PackagingEditorPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/productform/ProductFormInputs.h"
#include "catalogue/productform/ProductLevelRules.h"
#include "catalogue/productform/ProductPagesKit.h"
#include "components/DecimalInputFormatter.h"
#include "components/DotedContainer.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/InvoiceButtonTheme.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "state/AddBusinesProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/Navigator.h"
#include "ui/Util.h"

namespace {

// What decides the page's widgets; texts typed in the fields do not.
QString editorShape(const QList<PackagingVariant> &levels) {
    // A level with key "a", unit id 3 and label "Box" adds "a|3|Box;", and one with no unit and no
    // label adds "a||;". Conversion, stock and price are left out on purpose: with them in, each
    // keystroke would rebuild the cards and destroy the field being typed in.
    QString shape;
    for (const PackagingVariant &level : levels) {
        shape += level.key + u'|' +
                 (level.unit && level.unit->id ? QString::number(*level.unit->id) : QString()) +
                 u'|' + level.unitLabel + u';';
    }
    return shape;
}

}  // namespace

PackagingEditorPage::PackagingEditorPage(int itemKind, int trackingKind, QWidget *parent)
    : QWidget(parent), m_itemKind(itemKind), m_trackingKind(trackingKind) {
    setObjectName(QStringLiteral("PackagingEditorPage"));
    setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(this, [] {
        return QStringLiteral("#PackagingEditorPage { background: %1; }")
            .arg(appIsDark ? QStringLiteral("#121212") : QStringLiteral("#F4F6FA"));
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(productpages::pageHeader(
        TranslateX::tr(QStringLiteral("definepackagingcapacity")), [this] { close(); }, this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because the scroll area takes ownership of it in setWidget.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("packagingEditorBody"));
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(16, 12, 16, 16);
    list->setSpacing(12);
    auto *levels = new QWidget(body);
    // The one layout that rebuild() empties and refills; the other widgets of the page stay for
    // its whole life.
    m_levels = new QVBoxLayout(levels);
    m_levels->setContentsMargins(0, 0, 0, 0);
    m_levels->setSpacing(12);
    list->addWidget(levels);
    // With tracking kind 2 no level can be added here, though levels already in the state are
    // still shown and can be removed.
    if (m_trackingKind != 2) {
        DotedContainerParams add;
        add.icon = QStringLiteral("add");
        add.iconSize = 24;
        add.title = TranslateX::tr(QStringLiteral("addpackaging"));
        add.height = 70;
        add.onTap = [this] { _addPackagingVariant(); };
        auto *box = new DotedContainer(add, body);
        box->setObjectName(QStringLiteral("addPackaging"));
        list->addWidget(box);
    }
    m_summary = new QWidget(body);
    m_summary->setObjectName(QStringLiteral("packagingTotals"));
    m_summary->setAttribute(Qt::WA_StyledBackground);
    m_summary->setStyleSheet(
        QStringLiteral("#packagingTotals { background: #F0FDF4; border: 1px "
                       "dashed #16A34A; border-radius: 10px; }"));
    auto *totals = new QVBoxLayout(m_summary);
    // Hands the new value label out through the pointer, so that refreshTotals() can later write
    // into it.
    const auto totalRow = [this, totals](const QString &label, QLabel **value) {
        auto *row = new QHBoxLayout;
        auto *name = new QLabel(label, m_summary);
        name->setStyleSheet(QStringLiteral("color: #16A34A; font-size: 13px;"));
        row->addWidget(name, 1);
        *value = new QLabel(m_summary);
        (*value)->setStyleSheet(
            QStringLiteral("color: #16A34A; font-size: 13px; font-weight: 700;"));
        row->addWidget(*value);
        totals->addLayout(row);
    };
    totalRow(QStringLiteral("Total Stock Count:"), &m_totalStock);
    totalRow(QStringLiteral("Total Valuation:"), &m_totalValue);
    list->addWidget(m_summary);
    list->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    InvoiceButtonTheme::Params footer;
    footer.onclick = [this] { close(); };
    auto *done = new InvoiceButtonTheme(QStringLiteral("Back"), QStringLiteral("Add Packaging"),
                                        footer, this);
    done->setObjectName(QStringLiteral("packagingDone"));
    column->addWidget(done);

    // Connected after the frame is built, since both branches use its widgets. Comparing shapes
    // lets typing update the totals while the fields, with their focus and cursor, stay in place.
    connect(state(), &AddBusinesProvider::changed, this, [this] {
        if (editorShape(state()->packagingVariants()) != m_shape) {
            rebuild();
        } else {
            refreshTotals();
        }
    });
    // The state may hold levels before the page opens, and no signal announces those.
    rebuild();
}

AddBusinesProvider *PackagingEditorPage::state() const {
    return appContainer().read(addBusinesProvider);
}

// Stock is entered only for a product without batch or serial tracking. The same test hides the
// totals box in the other cases.
bool PackagingEditorPage::showsStock() const {
    return m_itemKind == 0 && m_trackingKind == 0;
}

// Used by both the header and the footer button. Nothing needs saving first, and outside a
// navigator the call does nothing.
void PackagingEditorPage::close() {
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->maybePop();
    }
}

// Positions shift when a level is removed, so callbacks keep the key and ask here at the time of
// the edit. An unknown key gives -1.
qsizetype PackagingEditorPage::indexOf(const QString &key) const {
    const QList<PackagingVariant> &levels = state()->packagingVariants();
    for (qsizetype i = 0; i < levels.size(); ++i) {
        if (levels.at(i).key == key) {
            return i;
        }
    }
    return -1;
}

// A unit without a mapping id is skipped. Item kind 1 then takes the units marked for services,
// and every other kind those marked for products, in the order of the state's list.
QList<UniListDatum> PackagingEditorPage::_getFilteredUnits() const {
    QList<UniListDatum> units;
    for (const UniListDatum &unit : state()->businessUnits()) {
        if (!unit.mapping_id) {
            continue;
        }
        if (m_itemKind == 1 ? unit.is_for_service : unit.is_for_product) {
            units.append(unit);
        }
    }
    return units;
}

// Appends at the end, because index 0 is the base level and each later one is counted in the level
// below it. No card is made here: the page relies on the state's changed signal for that.
void PackagingEditorPage::_addPackagingVariant() {
    QList<PackagingVariant> levels = state()->packagingVariants();
    PackagingVariant level;
    level.key = productlevels::newLevelKey(levels.size());
    levels.append(level);
    state()->setPackagingVariants(levels);
}

// The last remaining level can't be removed, so this method never empties the list. The cards
// offer removal only from the second level up, but the method itself doesn't protect the base
// level.
void PackagingEditorPage::_removePackagingVariant(const QString &key) {
    QList<PackagingVariant> levels = state()->packagingVariants();
    // The index comes from the state's own list and still fits the copy, as nothing changes
    // between the two reads.
    const qsizetype index = indexOf(key);
    if (levels.size() < 2 || index < 0) {
        return;
    }
    levels[index].dispose();
    levels.removeAt(index);
    state()->setPackagingVariants(levels);
}

// Refuses a unit that another level already has, by id or by name without regard to case and outer
// spaces: "Box" clashes with " box " even when the ids differ. The level's own unit is skipped, so
// choosing it again is allowed. A refusal leaves the state unchanged.
bool PackagingEditorPage::chooseUnit(const QString &key, const UniListDatum &unit) {
    const QList<PackagingVariant> &levels = state()->packagingVariants();
    const QString name = unit.unit_name.value_or(QString()).trimmed().toLower();
    for (const PackagingVariant &other : levels) {
        if (other.key == key) {
            continue;
        }
        QString otherName = other.unit ? other.unit->unit_name.value_or(QString()) : QString();
        // A level may carry only a label, with no unit or a nameless one, and the label must then
        // take part in the comparison.
        if (otherName.isEmpty()) {
            otherName = other.unitLabel;
        }
        // The id has to be set, otherwise two units without ids would count as the same one. In
        // the same way, an empty name never matches below.
        const bool sameId = other.unit && other.unit->id && other.unit->id == unit.id;
        if (sameId || (!name.isEmpty() && otherName.trimmed().toLower() == name)) {
            Util::showSnackBar(this, QStringLiteral("This unit is already used for another "
                                                    "packaging level. Please choose a different "
                                                    "unit."));
            return false;
        }
    }
    const qsizetype index = indexOf(key);
    if (index < 0) {
        return false;
    }
    // Unit and label are set together, since the comparison above and the shape string read both.
    // A changed id or label alters the shape and so redraws the cards.
    state()->editPackagingVariant(index, [unit](PackagingVariant &level) {
        level.unit = unit;
        level.unitLabel = unit.unit_name.value_or(QString());
    });
    return true;
}

QString PackagingEditorPage::totalStockText() const {
    const auto totals = productlevels::totals(state()->packagingVariants());
    return productlevels::quantityText(totals.totalBaseUnitQty) + u' ' +
           productlevels::baseUnitName(state()->packagingVariants());
}

// The rounding to two places is applied to the finished total, not to the values in the state.
QString PackagingEditorPage::totalValuationText() const {
    const auto totals = productlevels::totals(state()->packagingVariants());
    return QStringLiteral("₹") + totals.totalValuation.rounded(2).toString();
}

// The box appears once any level has a stock or a price above zero: a price of 12 with a stock of
// 0 is enough. Both texts are set even while it is hidden, so they are current when it shows.
void PackagingEditorPage::refreshTotals() {
    bool anything = false;
    for (const PackagingVariant &level : state()->packagingVariants()) {
        anything = anything || productlevels::decimalOf(level.stockQty) > Decimal() ||
                   productlevels::decimalOf(level.salePrice) > Decimal();
    }
    m_summary->setVisible(showsStock() && anything);
    m_totalStock->setText(totalStockText());
    m_totalValue->setText(totalValuationText());
}

void PackagingEditorPage::rebuild() {
    const QList<PackagingVariant> levels = state()->packagingVariants();
    // Stored before the cards are made, so the next changed signal is compared with what is now on
    // the page.
    m_shape = editorShape(levels);
    // takeAt() gives back only the layout item, which has to be deleted here. The card is hidden
    // at once but deleted later, because the rebuild may have been set off by a control inside
    // that very card.
    while (QLayoutItem *item = m_levels->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const QList<UniListDatum> units = _getFilteredUnits();
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const PackagingVariant &level = levels.at(i);
        // Copied for the callbacks, which outlive this local list and the level reference into it.
        const QString key = level.key;
        QVBoxLayout *column = nullptr;
        QWidget *card = productpages::pageCard(nullptr, &column, QStringLiteral("packagingLevel"));
        auto *first = new QHBoxLayout;
        AllDropdownTriggerParams<UniListDatum> pick;
        pick.items = units;
        pick.itemLabel = [](const UniListDatum &u) { return u.unit_name.value_or(QString()); };
        pick.subtitleBuilder = [](const UniListDatum &u) {
            return u.unit_code.value_or(QString());
        };
        // If the level's unit is not among the filtered ones, nothing is preselected, but the
        // state keeps the unit.
        for (const UniListDatum &unit : units) {
            if (level.unit && unit.id == level.unit->id) {
                pick.selectedItem = unit;
            }
        }
        pick.hint = productlevels::displayName(levels, i);
        pick.title = TranslateX::tr(QStringLiteral("selectunit"));
        pick.onSelected = [this, key](const UniListDatum &unit) { chooseUnit(key, unit); };
        auto *trigger = new AllDropdownTrigger(pick, card);
        trigger->setObjectName(QStringLiteral("levelUnit"));
        first->addWidget(trigger, 2);
        // The base level has no level below it, so it gets neither a conversion field nor a remove
        // button.
        if (i == 0) {
            if (m_trackingKind == 1) {
                first->addWidget(
                    productpages::pageHint(QStringLiteral("Lowest Single Piece Unit"), card));
            }
        } else {
            first->addWidget(new QLabel(QStringLiteral("= "), card));
            // Starts from the stored text and belongs to the card, so it goes away together with
            // it.
            auto *conversion = new TextEditingController(level.conversion, card);
            HeadingTextFormField *field = productpages::pageField(
                conversion, QString(), {std::make_shared<productpages::ConversionFormatter>()},
                card,
                [this, key](const QString &text) {
                    const qsizetype at = indexOf(key);
                    state()->editPackagingVariant(
                        at, [text](PackagingVariant &row) { row.conversion = text; });
                },
                QStringLiteral("levelConversion"));
            field->setFixedWidth(60);
            first->addWidget(field);
            auto *below = new QLabel(productlevels::lowerLevelName(levels, i), card);
            below->setObjectName(QStringLiteral("lowerLevelName"));
            first->addWidget(below, 1);
            auto *remove = new Tappable(
                new MaterialIcon(QStringLiteral("close"), 20, QColor(0xE5, 0x39, 0x35)),
                [this, key] { _removePackagingVariant(key); }, card);
            remove->setObjectName(QStringLiteral("removeLevel"));
            first->addWidget(remove);
        }
        column->addLayout(first);
        // Stays empty for batch tracking, which shows neither stock nor price.
        auto *second = new QHBoxLayout;
        if (showsStock()) {
            // A bigger level with the unit "Box" reads "Stock Qty (Box)", and one without a unit
            // reads "Stock Qty (unit)".
            const QString label =
                i == 0 ? QStringLiteral("Stock Qty")
                       : QStringLiteral("Stock Qty (") +
                             (level.unit ? level.unit->unit_name.value_or(QStringLiteral("unit"))
                                         : QStringLiteral("unit")) +
                             u')';
            auto *stock = new TextEditingController(level.stockQty, card);
            // The base level may hold a stored fraction; the bigger levels count whole units.
            FormatterList formatters;
            if (i == 0) {
                formatters = {std::make_shared<DecimalInputFormatter>()};
            } else {
                formatters = {std::make_shared<DigitsOnlyFormatter>()};
            }
            second->addWidget(productpages::pageField(
                stock, label, formatters, card,
                [this, key](const QString &text) {
                    state()->editPackagingVariant(
                        indexOf(key), [text](PackagingVariant &row) { row.stockQty = text; });
                },
                QStringLiteral("levelStock")));
        }
        if (m_trackingKind != 1) {
            auto *price = new TextEditingController(level.salePrice, card);
            second->addWidget(productpages::pageField(
                price, QStringLiteral("Price"), {std::make_shared<DecimalInputFormatter>()}, card,
                [this, key](const QString &text) {
                    state()->editPackagingVariant(
                        indexOf(key), [text](PackagingVariant &row) { row.salePrice = text; });
                },
                QStringLiteral("levelPrice"), true));
        }
        column->addLayout(second);
        m_levels->addWidget(card);
    }
    // Needed here as well, since the changed handler calls only rebuild() when a level was added
    // or removed.
    refreshTotals();
}

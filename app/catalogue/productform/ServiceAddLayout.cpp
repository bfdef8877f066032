// The product form's screen: its widgets and how each state change shows on them.
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/productform/ProductFormColours.h"
#include "catalogue/productform/ProductFormInputs.h"
#include "catalogue/productform/ProductFormTaxSlabs.h"
#include "catalogue/productform/ProductPictureTile.h"
#include "catalogue/productform/ServiceAdd.h"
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
#include "core/theme/ThemeNotifier.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/Util.h"

namespace {

// A strip of 96-high picture tiles in a 100-high row: the style's default margins would
// cut the tiles short.
void stripLayout(QWidget *strip) {
    // The 2 pixels above and below a 96-high tile add up to the strip's fixed height of 100.
    // refreshImages later casts the strip's layout to QHBoxLayout without a check, so this has to
    // stay a horizontal box.
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
}

QLabel *layoutHeading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // The style is handed over as a function rather than a finished string, so that the ink colour
    // can be read again instead of being fixed when the label is built.
    ThemePalette::followStyle(label, [] {
        return QStringLiteral("font-size: 14px; font-weight: 600; color: %1;")
            .arg(productcolours::ink());
    });
    return label;
}

QLabel *layoutHint(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    ThemePalette::followStyle(label, [] {
        return QStringLiteral("font-size: 12px; color: %1;").arg(productcolours::hint());
    });
    return label;
}

// Returns the card and, through layout, the column its contents go into. The card's style is built
// from its object name, so a caller that renames the card has to style it again under the new
// name, as collapsible does.
QWidget *layoutCard(QWidget *parent, QVBoxLayout **layout) {
    auto *box = new QWidget(parent);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setObjectName(QStringLiteral("formCard"));
    ThemePalette::followStyle(box, [] { return productcolours::card(QStringLiteral("formCard")); });
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(12, 10, 12, 12);
    (*layout)->setSpacing(8);
    return box;
}

HeadingTextFormField *layoutField(TextEditingController *controller, const QString &label,
                                  KeyboardType type, FormatterList formatters, QWidget *parent,
                                  std::function<void(const QString &)> onChanged = {},
                                  QWidget *suffix = nullptr) {
    HeadingTextFormField::Params params;
    params.headingtext = label;
    params.type = type;
    params.inputFormatters = std::move(formatters);
    params.onChanged = std::move(onChanged);
    params.suffix = suffix;
    auto *field = new HeadingTextFormField(controller, label, params, parent);
    // The inner text field takes its object name from the controller: a controller named "hsn"
    // gives "hsnField". Two fields on one controller would therefore share a name.
    field->field()->setObjectName(controller->objectName() + QStringLiteral("Field"));
    return field;
}

// A section whose body opens and closes by its title row.
QWidget *collapsible(const QString &title, const QString &objectName, QWidget **body,
                     QLabel **arrow, std::function<void()> onToggle, QWidget *parent) {
    // Keeps no open or closed state of its own. onToggle flips a flag in the form and calls
    // refresh, which then shows or hides the body and turns the arrow. The body comes back without
    // a layout and the arrow without text, so the caller has to fill the first and refresh the
    // second.
    QVBoxLayout *column = nullptr;
    QWidget *card = layoutCard(parent, &column);
    card->setObjectName(objectName);
    // layoutCard styled the card under the name "formCard". The name has just changed, so the
    // style is set again for the new one.
    ThemePalette::followStyle(card, [objectName] { return productcolours::card(objectName); });
    auto *titleRow = new QWidget;
    auto *row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(layoutHeading(title, titleRow), 1);
    *arrow = new QLabel(titleRow);
    row->addWidget(*arrow);
    auto *tap = new Tappable(titleRow, std::move(onToggle), card);
    tap->setObjectName(objectName + QStringLiteral("Title"));
    column->addWidget(tap);
    *body = new QWidget(card);
    column->addWidget(*body);
    return card;
}

// Fills the whole of size without distorting the picture: it scales until both sides are covered,
// then cuts the overhang evenly. A 400x200 picture for an 80x96 tile becomes 192x96, and the cut
// starts at x = (192 - 80) / 2 = 56, y = 0. A null image, such as a file that could not be read,
// gives a null pixmap.
QPixmap coverPixmap(const QImage &image, QSize size) {
    if (image.isNull()) {
        return {};
    }
    const QImage scaled =
        image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return QPixmap::fromImage(scaled.copy((scaled.width() - size.width()) / 2,
                                          (scaled.height() - size.height()) / 2, size.width(),
                                          size.height()));
}

QWidget *tileCornerButton(const QString &icon, std::function<void()> action, QWidget *parent,
                          const QString &objectName) {
    auto *button = new Tappable(new MaterialIcon(icon, 14, Qt::white), std::move(action), parent);
    button->setObjectName(objectName);
    // A QWidget subclass does not by itself paint the background its style sheet names, so the
    // attribute asks for it. The 10 pixel radius on a 20 by 20 button makes it a circle.
    button->setAttribute(Qt::WA_StyledBackground);
    button->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.65); border-radius: 10px;"));
    button->setFixedSize(20, 20);
    return button;
}

}  // namespace

// Builds a title with a switch at its right end and hands the switch back through toggle. The
// label and switch are named after objectName with "Label" and "Switch" added, and buildUi finds
// the food label by that name. The switch starts off whatever the form's state is; refresh gives
// it the real value. The row has no parent until the caller puts it in a layout.
QWidget *ServiceAdd::switchRow(const QString &objectName, const QString &title,
                               CustomToggleSwitch **toggle, std::function<void(bool)> onChanged) {
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(title, row);
    label->setObjectName(objectName + QStringLiteral("Label"));
    ThemePalette::followStyle(label, [] {
        return QStringLiteral("font-size: 13px; color: %1;").arg(productcolours::ink());
    });
    layout->addWidget(label, 1);
    CustomToggleSwitch::Params params;
    params.value = false;
    params.onChanged = std::move(onChanged);
    *toggle = new CustomToggleSwitch(false, params, row);
    (*toggle)->setObjectName(objectName + QStringLiteral("Switch"));
    layout->addWidget(*toggle);
    return row;
}

// Creates each widget once; what they show and whether they are visible is left to refresh. The
// controllers have to exist before this runs, since the fields are bound to them here. m_isEdit
// has to be settled too, because the page title and the save button's text are chosen here and
// refresh does not touch them again.
void ServiceAdd::buildUi() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CustomAppBar::Params bar;
    bar.title = tr(m_isEdit ? QStringLiteral("editproduct") : QStringLiteral("addproduct"));
    column->addWidget(new CustomAppBar(nullptr, bar, this));

    // The order of the pages matters: the spinner is page 0 and the form page 1, and refresh
    // switches between them by number.
    m_body = new QStackedWidget(this);
    auto *spinnerPage = new QWidget;
    auto *spinnerRow = new QVBoxLayout(spinnerPage);
    spinnerRow->addWidget(new Loading(48, spinnerPage), 0, Qt::AlignCenter);
    m_body->addWidget(spinnerPage);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("productFormScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("productFormBody"));
    auto *list = new QVBoxLayout(form);
    list->setContentsMargins(16, 12, 16, 16);
    list->setSpacing(12);
    m_scroll->setWidget(form);
    m_body->addWidget(m_scroll);
    // The scroll area fills the form with the light window colour otherwise.
    const QPalette light = palette();
    // Every run starts from the palette copied before the first change. Starting from the current
    // one would carry the dark window colour over when the theme goes back to light.
    const auto ground = [this, light] {
        QPalette look = light;
        if (appIsDark) {
            look.setColor(QPalette::Window, QColor(0x1D, 0x26, 0x2C));
        }
        setPalette(look);
        setAutoFillBackground(appIsDark);
    };
    // Applied once directly for the theme in force now; the notifier takes care of later changes.
    ground();
    ThemeNotifier::follow(this, ground);
    column->addWidget(m_body, 1);

    // 1. Item type.
    m_itemTypeBox = new QWidget(form);
    auto *typeColumn = new QVBoxLayout(m_itemTypeBox);
    typeColumn->setContentsMargins(0, 0, 0, 0);
    typeColumn->addWidget(layoutHeading(QStringLiteral("Item Type"), m_itemTypeBox));
    AllDropdownTriggerParams<QString> typeParams;
    typeParams.items = {tr(QStringLiteral("product")), tr(QStringLiteral("services"))};
    typeParams.itemLabel = [](const QString &s) { return s; };
    typeParams.selectedItem = typeParams.items.first();
    typeParams.title = QStringLiteral("Select Item Type");
    typeParams.onSelected = [this](const QString &chosen) {
        // The dropdown deals in translated labels, so the choice is turned back into a kind by
        // comparing with the same translation that filled the list. Any label other than the
        // product one counts as a service.
        chooseItemKind(chosen == tr(QStringLiteral("product")) ? 0 : 1);
    };
    m_itemType = new AllDropdownTrigger(typeParams, m_itemTypeBox);
    m_itemType->setObjectName(QStringLiteral("itemType"));
    typeColumn->addWidget(m_itemType);
    list->addWidget(m_itemTypeBox);

    // 2. Name with suggestions.
    AutoCompleteField<ProductAutocompDatum>::Params nameParams;
    nameParams.label = tr(QStringLiteral("productname"));
    nameParams.controller = controller(QStringLiteral("name"));
    nameParams.itemLabel = [](const ProductAutocompDatum &s) {
        // A suggestion shows its name, or its product_name when it has no name, or an empty string
        // when it has neither. A name that is present but empty still wins over product_name.
        return s.name.value_or(s.product_name.value_or(QString()));
    };
    nameParams.onSearch = [this](const QString &text,
                                 Completion<AutoCompleteResult<ProductAutocompDatum>> done) {
        const QPointer<AddBusinesProvider> state(provider());
        // The suggestions are read from the business state once the search reports success, so the
        // state is held by a guarded pointer in case it is gone by then. done is called on failure
        // as well, with an empty result, so the field is not left waiting for an answer.
        provider()->Product_autocomplete(text.trimmed(), this, [state, done](bool ok) {
            AutoCompleteResult<ProductAutocompDatum> result;
            if (ok && state) {
                result.suggestions = state->productSuggestions();
            }
            done(result);
        });
    };
    nameParams.onSelected = [this](const ProductAutocompDatum &s) { chooseSuggestion(s); };
    nameParams.onChanged = [this](const QString &text) { onNameChanged(text); };
    nameParams.onEditingComplete = [this] { onNameEditingComplete(); };
    nameParams.inputFormatters = {std::make_shared<FirstLetterCapitalFormatter>()};
    nameParams.validator = [this](const QString &text) -> std::optional<QString> {
        // Only a new item must have a name here; an edit passes with the field empty. A name made
        // of spaces counts as empty.
        if (text.trimmed().isEmpty() && !m_isEdit) {
            return tr(QStringLiteral("enterpname"));
        }
        return std::nullopt;
    };
    nameParams.height = 40;
    m_name = new AutoCompleteField<ProductAutocompDatum>(nameParams, form);
    m_name->setObjectName(QStringLiteral("productName"));
    m_name->field()->setObjectName(QStringLiteral("nameField"));
    // The search for an automatic picture is started when the user leaves the name field, not at
    // each keystroke, so it works from a finished name.
    connect(m_name->field(), &FormTextField::focusChanged, this, [this](bool focused) {
        if (!focused) {
            _autoSetWebImage();
        }
    });
    list->addWidget(m_name);

    // 4. Existing images.
    m_existingBox = new QWidget(form);
    auto *existingColumn = new QVBoxLayout(m_existingBox);
    existingColumn->setContentsMargins(0, 0, 0, 0);
    existingColumn->addWidget(layoutHeading(QStringLiteral("Existing Images"), m_existingBox));
    m_existingStrip = new QWidget(m_existingBox);
    m_existingStrip->setObjectName(QStringLiteral("existingImages"));
    m_existingStrip->setFixedHeight(100);
    stripLayout(m_existingStrip);
    existingColumn->addWidget(m_existingStrip);
    list->addWidget(m_existingBox);

    // 5. Product images.
    auto *imagesBox = new QWidget(form);
    auto *imagesColumn = new QVBoxLayout(imagesBox);
    imagesColumn->setContentsMargins(0, 0, 0, 0);
    imagesColumn->setSpacing(4);
    imagesColumn->addWidget(layoutHeading(QStringLiteral("Product Images"), imagesBox));
    imagesColumn->addWidget(layoutHint(
        QStringLiteral("Click any image to set as thumbnail (Max 5 Images)"), imagesBox));
    m_imageStrip = new QWidget(imagesBox);
    m_imageStrip->setObjectName(QStringLiteral("productImages"));
    m_imageStrip->setFixedHeight(100);
    stripLayout(m_imageStrip);
    imagesColumn->addWidget(m_imageStrip);
    list->addWidget(imagesBox);

    // 6 to 8. Switches.
    m_stockRow =
        switchRow(QStringLiteral("stockTracking"), tr(QStringLiteral("enable_stock_tracking")),
                  &m_stockToggle, [this](bool on) { setStockTracked(on); });
    m_kotRow = switchRow(QStringLiteral("kotApplicable"), tr(QStringLiteral("kot_applicable")),
                         &m_kotToggle, [this](bool on) { setKotApplicable(on); });
    m_foodRow = switchRow(QStringLiteral("foodType"), QStringLiteral("Food Type: Veg"),
                          &m_foodToggle, [this](bool on) { setFoodNonVeg(on); });
    // This relies on the name switchRow gives its label, "foodType" plus "Label". Refresh writes
    // Veg or Non-Veg through this pointer without a null check, so both names have to change
    // together.
    m_foodLabel = m_foodRow->findChild<QLabel *>(QStringLiteral("foodTypeLabel"));
    for (QWidget *row : {m_stockRow, m_kotRow, m_foodRow}) {
        list->addWidget(row);
    }

    // 9. Serial row.
    auto *serialContent = new QWidget;
    auto *serialLayout = new QHBoxLayout(serialContent);
    serialLayout->addWidget(new QLabel(QStringLiteral("IMEI/Serial No"), serialContent), 1);
    m_serialCount = new QLabel(serialContent);
    m_serialCount->setObjectName(QStringLiteral("serialCount"));
    serialLayout->addWidget(m_serialCount);
    serialLayout->addWidget(
        new MaterialIcon(QStringLiteral("chevron_right"), 20, Qt::black, serialContent));
    m_serialRow = new Tappable(
        serialContent,
        [this] {
            if (m_trackingType == 1) {
                openBatchPage();
            } else {
                openSerialPage();
            }
        },
        form);
    m_serialRow->setObjectName(QStringLiteral("serialRow"));
    list->addWidget(m_serialRow);

    // 10. Inventory tracking.
    m_trackingBox = new QWidget(form);
    auto *trackingColumn = new QVBoxLayout(m_trackingBox);
    trackingColumn->setContentsMargins(0, 0, 0, 0);
    trackingColumn->addWidget(layoutHeading(QStringLiteral("Inventory"), m_trackingBox));
    AllDropdownTriggerParams<QString> trackingParams;
    trackingParams.items = {QStringLiteral("None"), QStringLiteral("Batch"),
                            QStringLiteral("IMEI/Serial")};
    trackingParams.itemLabel = [](const QString &s) { return s; };
    trackingParams.selectedItem = QStringLiteral("None");
    trackingParams.title = QStringLiteral("Inventory Manage");
    trackingParams.onSelected = [this](const QString &chosen) {
        // The numbers follow the order of the list: None is 0, Batch 1 and IMEI/Serial 2. Refresh
        // goes the other way with items.at(m_trackingType), so reordering the labels in one place
        // only would select the wrong entry.
        chooseTrackingType(chosen == QLatin1String("Batch")
                               ? 1
                               : (chosen == QLatin1String("IMEI/Serial") ? 2 : 0));
    };
    m_tracking = new AllDropdownTrigger(trackingParams, m_trackingBox);
    m_tracking->setObjectName(QStringLiteral("inventoryTracking"));
    trackingColumn->addWidget(m_tracking);
    list->addWidget(m_trackingBox);

    // 11. Packaging: the base level here; the levels editor plugs in with the save.
    m_packagingBox = new QWidget(form);
    m_packagingBox->setObjectName(QStringLiteral("packaging"));
    m_packagingLayout = new QVBoxLayout(m_packagingBox);
    m_packagingLayout->setContentsMargins(0, 0, 0, 0);
    list->addWidget(m_packagingBox);

    // 12. Pricing & Tax Details.
    m_pricingSection = collapsible(
        QStringLiteral("Pricing & Tax Details"), QStringLiteral("pricingSection"), &m_pricingBody,
        &m_pricingArrow,
        [this] {
            // The tap only changes the flag. Refresh reads it to show the body and pick the arrow,
            // so the two cannot disagree.
            m_pricingExpanded = !m_pricingExpanded;
            refresh();
        },
        form);
    // collapsible returns the body without a layout, so it gets one here before any field is
    // added.
    auto *pricing = new QVBoxLayout(m_pricingBody);
    pricing->setContentsMargins(0, 0, 0, 0);
    auto *taxRow = new QHBoxLayout;
    taxRow->addWidget(layoutField(controller(QStringLiteral("hsn")), QStringLiteral("HSN"),
                                  KeyboardType::Number, {}, m_pricingBody),
                      1);
    auto *slabBox = new QWidget(m_pricingBody);
    auto *slabColumn = new QVBoxLayout(slabBox);
    slabColumn->setContentsMargins(0, 0, 0, 0);
    slabColumn->addWidget(layoutHeading(QStringLiteral("Select"), slabBox));
    // Starts with no entries, since the tax slabs may still be loading. Refresh fills it with slab
    // records and fills it again when their number or the chosen label changes.
    m_gstSlab = new AllDropdownTrigger(AllDropdownTriggerParams<QString>{}, slabBox);
    m_gstSlab->setObjectName(QStringLiteral("gstSlab"));
    slabColumn->addWidget(m_gstSlab);
    taxRow->addWidget(slabBox, 1);
    pricing->addLayout(taxRow);
    m_discountBox = layoutField(controller(QStringLiteral("discount")),
                                QStringLiteral("Discount On Sales Price (%)"), KeyboardType::Number,
                                {std::make_shared<DecimalInputFormatter>()}, m_pricingBody);
    pricing->addWidget(m_discountBox);
    m_wholesaleRow = new QWidget(m_pricingBody);
    auto *wholesale = new QHBoxLayout(m_wholesaleRow);
    wholesale->setContentsMargins(0, 0, 0, 0);
    wholesale->addWidget(layoutField(controller(QStringLiteral("wholesalePrice")),
                                     QStringLiteral("Wholesale Price"), KeyboardType::Decimal,
                                     {std::make_shared<DecimalInputFormatter>()}, m_wholesaleRow));
    wholesale->addWidget(
        layoutField(controller(QStringLiteral("wholesaleQty")), QStringLiteral("Min Wholesale Qty"),
                    KeyboardType::Number, {std::make_shared<DigitsOnlyFormatter>()}, m_wholesaleRow,
                    [this](const QString &text) {
                        // This copy of the text exists for the note under the fields, which would
                        // read badly with a gap in it: an emptied field shows as "0 units". The
                        // refresh rewrites the note as the user types.
                        m_minWholesaleQtyText = text.isEmpty() ? QStringLiteral("0") : text;
                        refresh();
                    }));
    pricing->addWidget(m_wholesaleRow);
    m_wholesaleNote = new QLabel(m_pricingBody);
    m_wholesaleNote->setObjectName(QStringLiteral("wholesaleNote"));
    m_wholesaleNote->setWordWrap(true);
    m_wholesaleNote->setStyleSheet(
        QStringLiteral("background: #FFF8E1; color: #8D6E00; border-radius: 6px; padding: 8px;"));
    pricing->addWidget(m_wholesaleNote);
    list->addWidget(m_pricingSection);

    // 13. Stock Details.
    m_stockSection = collapsible(
        QStringLiteral("Stock Details"), QStringLiteral("stockSection"), &m_stockBody,
        &m_stockArrow,
        [this] {
            m_stockExpanded = !m_stockExpanded;
            refresh();
        },
        form);
    auto *stock = new QVBoxLayout(m_stockBody);
    stock->setContentsMargins(0, 0, 0, 0);
    auto *calendar =
        new Tappable(new MaterialIcon(QStringLiteral("edit"), 18, QColor(0x67, 0x67, 0x67)),
                     [this] { _pickDate(); });
    calendar->setObjectName(QStringLiteral("pickDate"));
    HeadingTextFormField::Params dateParams;
    dateParams.headingtext = tr(QStringLiteral("asofdate"));
    // The date cannot be typed. A tap on the field and a tap on the icon both open the picker,
    // which keeps free text out of the field.
    dateParams.readOnly = true;
    dateParams.onTap = [this] { _pickDate(); };
    dateParams.suffix = calendar;
    auto *date = new HeadingTextFormField(controller(QStringLiteral("date")),
                                          tr(QStringLiteral("asofdate")), dateParams, m_stockBody);
    date->field()->setObjectName(QStringLiteral("dateField"));
    stock->addWidget(date);

    auto *codeEnd = new QWidget;
    auto *codeEndRow = new QHBoxLayout(codeEnd);
    codeEndRow->setContentsMargins(0, 0, 0, 0);
    codeEndRow->setSpacing(6);
    // The four marks are chosen by page number in refresh: 0 nothing to report, 1 checking, 2
    // available, 3 taken. A page added or moved here needs the same change there. The fixed size
    // keeps the scan button beside it from shifting as the mark changes.
    m_skuMark = new QStackedWidget(codeEnd);
    m_skuMark->setObjectName(QStringLiteral("skuMark"));
    m_skuMark->setFixedSize(20, 20);
    m_skuMark->addWidget(new QWidget);                  // none
    m_skuMark->addWidget(new Loading(16, 2, nullptr));  // checking
    m_skuMark->addWidget(
        new MaterialIcon(QStringLiteral("check_circle"), 18, QColor(0x2E, 0x7D, 0x32)));
    auto *taken =
        new Tappable(new MaterialIcon(QStringLiteral("error"), 18, QColor(0xE5, 0x39, 0x35)),
                     [this] { _showSkuErrorDialog(); });
    taken->setObjectName(QStringLiteral("skuTaken"));
    m_skuMark->addWidget(taken);
    codeEndRow->addWidget(m_skuMark);
    auto *scan = new Tappable(
        new MaterialIcon(QStringLiteral("camera_alt"), 18, QColor(0x67, 0x67, 0x67)), [this] {
            // The camera scanner the serial numbers use; a code read fills the field.
            const QPointer<ServiceAdd> self(this);
            // The scan may deliver its code after the form has closed, so the callback holds the
            // form by a guarded pointer. After filling the field it calls the change handler
            // itself, so that a scanned code is dealt with in the same way as a typed one.
            provider()->scanQR(
                [self](const QString &code) {
                    if (self) {
                        self->controller(QStringLiteral("itemCode"))->setText(code);
                        self->_onItemCodeChanged(code);
                    }
                },
                this);
        });
    scan->setObjectName(QStringLiteral("scanItemCode"));
    codeEndRow->addWidget(scan);
    stock->addWidget(layoutField(
        controller(QStringLiteral("itemCode")), tr(QStringLiteral("itemcode")),
        KeyboardType::Number, {std::make_shared<ItemCodeFormatter>(100)}, m_stockBody,
        [this](const QString &text) { _onItemCodeChanged(text); }, codeEnd));

    auto *alertRow = switchRow(QStringLiteral("lowStockAlert"), tr(QStringLiteral("lowstockalert")),
                               &m_lowStockToggle, [this](bool on) { setLowStockAlert(on); });
    stock->addWidget(alertRow);
    m_lowStockSuffix = new QLabel;
    m_lowStockSuffix->setObjectName(QStringLiteral("lowStockSuffix"));
    HeadingTextFormField::Params lowParams;
    lowParams.headingtext = tr(QStringLiteral("lowstock"));
    lowParams.type = KeyboardType::Number;
    lowParams.suffix = m_lowStockSuffix;
    // The limit is checked only for a product with the alert switched on; otherwise the field is
    // hidden and whatever it still holds must not block the save. Spaces at the ends are ignored.
    // " 12 " passes, while "0", "-3", "1.5" and a number too large for 64 bits all get the
    // whole-number message.
    lowParams.validator = [this](const QString &text) -> std::optional<QString> {
        if (m_itemKind != 0 || !m_hasLowStockAlert) {
            return std::nullopt;
        }
        if (text.trimmed().isEmpty()) {
            return tr(QStringLiteral("lowstockreq"));
        }
        bool ok = false;
        const qint64 value = text.trimmed().toLongLong(&ok);
        if (!ok || value < 1) {
            return tr(QStringLiteral("whole"));
        }
        return std::nullopt;
    };
    auto *low = new HeadingTextFormField(controller(QStringLiteral("lowStock")),
                                         tr(QStringLiteral("lowstock")), lowParams, m_stockBody);
    low->field()->setObjectName(QStringLiteral("lowStockField"));
    m_lowStockBox = low;
    stock->addWidget(low);
    list->addWidget(m_stockSection);
    // Takes up the spare height, so that the sections stay together at the top when few of them
    // are visible.
    list->addStretch(1);

    // 14. Save.
    InvoiceButtonTheme::Params save;
    save.onclick = [this] { onSavePressed(); };
    // The bar keeps the form's side margins, so the round button stands clear of the edge.
    auto *saveBox = new QWidget(this);
    auto *saveRow = new QVBoxLayout(saveBox);
    saveRow->setContentsMargins(16, 8, 16, 12);
    // An edit saves the product it opened; "Create product" would promise a second one.
    auto *saveBar = new InvoiceButtonTheme(
        tr(QStringLiteral("savep")),
        tr(m_isEdit ? QStringLiteral("updateproduct") : QStringLiteral("makeproduct")), save,
        saveBox);
    saveBar->setObjectName(QStringLiteral("saveProduct"));
    saveRow->addWidget(saveBar);
    // Added to the outer column below the page stack, not to the scrolled form, so the button
    // stays in place while the form scrolls.
    column->addWidget(saveBox);
}

// Gathers several state changes into one redraw: three calls made in a row lead to a single
// refresh when control returns to the event loop. The flag is cleared before refresh runs, so a
// change made during it can ask for another. With this as the timer's context, a form destroyed in
// the meantime is not refreshed.
void ServiceAdd::scheduleRefresh() {
    if (m_refreshPending) {
        return;
    }
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

// Brings every widget in line with the form's fields and the business state, and may be called at
// any time after buildUi. Switches and labels are simply set again. The dropdowns and picture
// strips are costlier to rebuild, so each keeps a key made from the values it shows and is left
// alone while the key is the same. A new value shown by one of them has to be added to its key.
void ServiceAdd::refresh() {
    AddBusinesProvider *state = provider();
    const bool slabsLoading = ProductFormTaxSlabs::instance().loading();
    // The form appears only when its own data is loaded and neither the units nor the tax slabs
    // are still loading. Until then its fields would offer incomplete lists.
    m_body->setCurrentIndex(m_isLoaded && !state->unitListLoading() && !slabsLoading ? 1 : 0);

    const bool product = m_itemKind == 0;
    m_itemTypeBox->setVisible(!m_isEdit);
    const QString typeKey = QString::number(m_itemKind);
    if (typeKey != m_typeKey) {
        m_typeKey = typeKey;
        AllDropdownTriggerParams<QString> typeParams;
        typeParams.items = {tr(QStringLiteral("product")), tr(QStringLiteral("services"))};
        typeParams.itemLabel = [](const QString &s) { return s; };
        // Any kind other than 0 shows as a service, including a stored kind 3, for which the list
        // has no entry of its own. Using the kind itself as the index would run past the two
        // items.
        typeParams.selectedItem = typeParams.items.at(m_itemKind != 0 ? 1 : 0);
        typeParams.title = QStringLiteral("Select Item Type");
        typeParams.onSelected = [this](const QString &chosen) {
            chooseItemKind(chosen == tr(QStringLiteral("product")) ? 0 : 1);
        };
        m_itemType->setParams(typeParams);
    }

    m_stockRow->setVisible(product);
    m_stockToggle->setParams(
        m_isStockTracked,
        {.value = m_isStockTracked, .onChanged = [this](bool on) { setStockTracked(on); }});
    bool kotAllowed = false;
    if (product) {
        const auto &current = state->selectedBusiness();
        // With no business selected, or one without an id, the check is asked with id 0 and a null
        // business. A service skips the check, as its kitchen-ticket row is hidden anyway.
        const qint64 id = current && current->business_id ? *current->business_id : 0;
        kotAllowed = appContainer()
                         .read(permissionProvider)
                         ->hasSubPermission(id, m_isLinkedDevice, QStringLiteral("1"),
                                            QStringLiteral("5"), current ? &*current : nullptr);
    }
    m_kotRow->setVisible(product && kotAllowed);
    m_kotToggle->setParams(
        m_isKotApplicable,
        {.value = m_isKotApplicable, .onChanged = [this](bool on) { setKotApplicable(on); }});
    m_foodRow->setVisible(product && _isFoodTypeAllowed());
    m_foodLabel->setText(m_foodType == 2 ? QStringLiteral("Food Type: Non-Veg")
                                         : QStringLiteral("Food Type: Veg"));
    // The switch being on stands for food type 2, non-veg, and any other value shows as veg. Both
    // positions carry a meaning here, so both have a colour: red for on and green for off.
    m_foodToggle->setParams(m_foodType == 2, {.value = m_foodType == 2,
                                              .onChanged = [this](bool on) { setFoodNonVeg(on); },
                                              .activeColor = QColor(0xE5, 0x39, 0x35),
                                              .inactiveColor = QColor(0x43, 0xA0, 0x47)});

    m_serialRow->setVisible(m_trackingType == 2);
    m_serialCount->setText(QString::number(state->imeiSerials().size()) + QStringLiteral(" PCS"));

    m_trackingBox->setVisible(product && m_isStockTracked);
    // A new item may choose its tracking freely; an existing one only while its stored type is
    // "none". A row with no stored type compares as an empty string, so its dropdown is locked as
    // well. An edit has to have a row, since m_row is read without a check when m_isEdit is set.
    const bool trackingEnabled =
        !m_isEdit || m_row->tracking_type.value_or(QString()) == QLatin1String("none");
    // For a product tracked by serial number whose dropdown is locked, the key is "0|2d". The last
    // letter is needed because locking can change while kind and type stay the same.
    const QString trackingKey = QString::number(m_itemKind) + QStringLiteral("|") +
                                QString::number(m_trackingType) + (trackingEnabled ? "e" : "d");
    if (trackingKey != m_trackingKey) {
        m_trackingKey = trackingKey;
        AllDropdownTriggerParams<QString> params;
        params.items = {QStringLiteral("None"), QStringLiteral("Batch"),
                        QStringLiteral("IMEI/Serial")};
        params.itemLabel = [](const QString &s) { return s; };
        params.selectedItem = params.items.at(m_trackingType);
        params.title = QStringLiteral("Inventory Manage");
        params.enabled = trackingEnabled;
        params.onSelected = [this](const QString &chosen) {
            chooseTrackingType(chosen == QLatin1String("Batch")         ? 1
                               : chosen == QLatin1String("IMEI/Serial") ? 2
                                                                        : 0);
        };
        m_tracking->setParams(params);
    }

    refreshPackaging();

    // Shown for a stock-tracked product unless it is tracked by batch. Whether the section is
    // there and whether its body is open are separate: the open flag survives while the section is
    // hidden.
    m_pricingSection->setVisible(product && m_isStockTracked && m_trackingType != 1);
    m_pricingBody->setVisible(m_pricingExpanded);
    m_pricingArrow->setText(m_pricingExpanded ? QStringLiteral("\u25B2")
                                              : QStringLiteral("\u25BC"));
    const QList<Result> &slabs = ProductFormTaxSlabs::instance().slabs();
    const QString slabKey = QString::number(slabs.size()) + QStringLiteral("|") + m_gstSlabLabel;
    // m_slabKey starts empty while a built key contains at least "0|", so the first refresh always
    // fills the dropdown, even with no slabs loaded.
    if (slabKey != m_slabKey) {
        m_slabKey = slabKey;
        AllDropdownTriggerParams<Result> params;
        params.items = slabs;
        params.itemLabel = [](const Result &r) { return r.label.value_or(QString()); };
        params.subtitleBuilder = [](const Result &r) {
            return r.gst_percent.value_or(QString()) + QStringLiteral("% GST + ") +
                   r.cess_percent.value_or(QString()) + QStringLiteral("% Cess");
        };
        // The form keeps the chosen slab by its label, so the record is looked up again in the
        // current list. The first match wins. When no label matches, nothing is selected and the
        // form's own label is left as it was.
        for (const Result &slab : slabs) {
            if (slab.label.value_or(QString()) == m_gstSlabLabel) {
                params.selectedItem = slab;
                break;
            }
        }
        params.title = QStringLiteral("Select GST Slab");
        // An empty list is shown as still loading rather than as a list with nothing to choose.
        params.isLoading = slabs.isEmpty();
        params.onSelected = [this](const Result &r) { chooseGstSlab(r.label.value_or(QString())); };
        m_gstSlab->setParams(params);
    }
    m_discountBox->setVisible(m_trackingType != 1);
    m_wholesaleRow->setVisible(product && m_trackingType != 1);
    m_wholesaleNote->setVisible(product);
    m_wholesaleNote->setText(
        QStringLiteral(
            "Items will be billed at wholesale price if it is greater than or equal to ") +
        m_minWholesaleQtyText + QStringLiteral(" units."));

    m_stockSection->setVisible(m_isStockTracked && m_trackingType == 0);
    m_stockBody->setVisible(m_stockExpanded);
    m_stockArrow->setText(m_stockExpanded ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
    // A check in progress hides the previous answer, which belongs to an earlier code. After that,
    // no answer gives page 0, true gives page 2 and false gives page 3.
    m_skuMark->setCurrentIndex(m_skuChecking ? 1 : !m_skuAvailable ? 0 : *m_skuAvailable ? 2 : 3);
    m_lowStockToggle->setParams(
        m_hasLowStockAlert,
        {.value = m_hasLowStockAlert, .onChanged = [this](bool on) { setLowStockAlert(on); }});
    m_lowStockBox->setVisible(product && m_hasLowStockAlert);
    const QString unit = controller(QStringLiteral("unit"))->text().trimmed();
    // The unit is cut to three letters to fit beside the number: "Pieces" shows as "/Pie". Without
    // a unit the slash is left out too.
    m_lowStockSuffix->setText(unit.isEmpty() ? QString() : QStringLiteral("/") + unit.left(3));

    refreshImages();
}

// Builds the tile for a stored picture, marked when it is the row's thumbnail. A name that yields
// no address leaves the tile blank, but it can still be removed.
QWidget *ServiceAdd::existingTile(const QString &name, int index) {
    auto *tile = new ProductPictureTile(m_row && m_row->thumbnail == name, false);
    tile->setObjectName(QStringLiteral("existingImage"));
    const auto url = WebPictureDownload::storedPictureUrl(name);
    if (url) {
        // A download can finish after refreshImages has replaced this tile, so the callback checks
        // that the tile still exists before drawing on it.
        const QPointer<ProductPictureTile> target(tile);
        const auto show = [target](const QImage &picture) {
            if (target) {
                target->setPicture(coverPixmap(picture, target->size()));
            }
        };
        // A cached picture is drawn at once, so rebuilding the strip does not make pictures
        // already fetched blink or load again.
        if (const auto cached = NetworkImageCache::instance().cached(*url)) {
            show(*cached);
        } else {
            NetworkImageCache::instance().load(*url, tile, show);
        }
    }
    QWidget *remove = tileCornerButton(
        QStringLiteral("close"), [this, index] { _deleteExistingImage(index); }, tile,
        QStringLiteral("removeExistingImage"));
    // 24 is the button's width of 20 plus a gap of 4, matching the 4 from the top. The button is
    // not in a layout, so it is placed by hand.
    remove->move(tile->width() - 24, 4);
    return tile;
}

QWidget *ServiceAdd::pictureTile(const QString &path, int index) {
    auto *tile = new ProductPictureTile(index == m_thumbnailIndex, true);
    tile->setObjectName(QStringLiteral("pickedImage"));
    // Reading and scaling a file is slow and the tiles are rebuilt whenever the strip changes, so
    // the result is kept by path. A path therefore has to keep standing for the same picture: new
    // contents under an old path would still show the earlier one.
    if (!m_pixmaps.contains(path)) {
        m_pixmaps.insert(path, coverPixmap(QImage(path), tile->size()));
    }
    tile->setPicture(m_pixmaps.value(path));
    // The tile's actions hold its position, not its path. That works because a change to the list
    // of pictures changes the strip's key, and the tiles are then rebuilt with new positions.
    tile->onLongPress = [this, index] { _setAsThumbnail(index); };
    QWidget *remove = tileCornerButton(
        QStringLiteral("delete"), [this, index] { _deleteImage(index); }, tile,
        QStringLiteral("deleteImage"));
    remove->move(tile->width() - 24, 4);
    return tile;
}

void ServiceAdd::refreshImages() {
    const QStringList images = pickedImages();
    // Only the automatic picture's own search: the web sheet shows its search itself.
    const bool busy = m_autoWebImageBusy;
    // Two stored pictures a.jpg and b.jpg, none picked, no thumbnail and no search running give
    // "a.jpg|b.jpg##-1i". The thumbnail's index is part of it because moving the mark changes the
    // tiles though both lists stay the same.
    const QString key = m_existingImages.join(QLatin1Char('|')) + QStringLiteral("#") +
                        images.join(QLatin1Char('|')) + QStringLiteral("#") +
                        QString::number(m_thumbnailIndex) + (busy ? "b" : "i");
    // Refresh runs for changes that have nothing to do with pictures, such as typing a quantity.
    // Stopping here keeps the tiles, and any press under way on them, in place.
    if (key == m_imagesKey) {
        return;
    }
    m_imagesKey = key;
    // Later: a tile's own button may be what asked for this.
    const auto clear = [](QWidget *strip) {
        QLayout *layout = strip->layout();
        // takeAt hands over the layout item but not its widget, so the two are disposed of
        // separately. The old tile is hidden at once, since deleteLater leaves it alive until the
        // event loop runs and it would otherwise show among the new ones. The stretch at the end
        // has no widget and goes with its item.
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QWidget *old = item->widget()) {
                old->hide();
                old->deleteLater();
            }
            delete item;
        }
        return static_cast<QHBoxLayout *>(layout);
    };
    m_existingBox->setVisible(!m_existingImages.isEmpty());
    QHBoxLayout *existing = clear(m_existingStrip);
    for (int i = 0; i < m_existingImages.size(); ++i) {
        existing->addWidget(existingTile(m_existingImages.at(i), i));
    }
    existing->addStretch(1);

    QHBoxLayout *picked = clear(m_imageStrip);
    if (busy) {
        auto *spinner = new Loading(24, 3, nullptr);
        spinner->setObjectName(QStringLiteral("imageBusy"));
        spinner->setFixedSize(80, 96);
        picked->addWidget(spinner);
    }
    for (int i = 0; i < images.size(); ++i) {
        picked->addWidget(pictureTile(images.at(i), i));
    }
    // The plus tile is withheld while an automatic picture is being found, and once five picked
    // pictures are shown.
    if (!busy && images.size() < kMaxImages) {
        auto *plus = new ProductPictureTile(false, true);
        auto *sign = new QLabel(QStringLiteral("+"), plus);
        sign->setAlignment(Qt::AlignCenter);
        // The label has no layout to size it, so it is stretched over the whole tile to centre the
        // plus sign.
        sign->setGeometry(plus->rect());
        sign->setStyleSheet(QStringLiteral("font-size: 34px; color: #9E9EA8;"));
        auto *add = new Tappable(plus, [this] { pickImages(); });
        add->setObjectName(QStringLiteral("addImage"));
        picked->addWidget(add);
    }
    // Pushes the tiles to the left. Clearing the strip removed the previous stretch as well, so
    // each rebuild adds a new one.
    picked->addStretch(1);
}

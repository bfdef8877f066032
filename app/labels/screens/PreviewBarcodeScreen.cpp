/*
 * Previews the stickers for a list of products and lets the user adjust them before printing.
 * Screen state lives in plain members: the chosen tab, the switches kept by item key, the gap
 * override and the printing flag. A change to the tab, a switch or the gap updates its member and
 * then calls rebuild, which replaces the whole content, so the cards only read state and need no
 * updating in place. The design comes from the shared provider's default setting, while texts,
 * barcodes and prices are worked out per item through the stickers helpers.
 */
#include "labels/screens/PreviewBarcodeScreen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/CustomToggleSwitch.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Nodata.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "labels/StickerValues.h"
#include "labels/screens/LabelImagePreview.h"
#include "labels/screens/LabelScreenParts.h"
#include "state/AddBusinesProvider.h"
#include "state/LabelPrinterProvider.h"
#include "ui/TranslateContextX.h"

namespace {

LabelPrinterProvider *previewLabels() {
    return appContainer().read(labelPrinterProvider);
}

QFrame *previewCardFrame(const QString &name, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The name serves as both object name and selector, which keeps the border on the card itself
    // and off frames nested in it.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E6E6E6; "
                                       "border-radius: 12px; } QLabel { border: none; }")
                            .arg(name));
    return card;
}

// grow is added to the current point size, so a 9 point font with grow 1 becomes 10 point and the
// default 0 just makes it bold.
QLabel *boldLabel(const QString &text, QWidget *parent, qreal grow = 0) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() + grow);
    label->setFont(font);
    return label;
}

}  // namespace

PreviewBarcodeScreen::PreviewBarcodeScreen(std::optional<MybusinessDatum> businessRecord,
                                           QHash<qint64, int> counts, QHash<qint64, QString> codes,
                                           QList<StockRow> products, QWidget *parent)
    : QWidget(parent),
      business(std::move(businessRecord)),
      stickerCounts(std::move(counts)),
      stickerCodes(std::move(codes)),
      items(std::move(products)) {
    setObjectName(QStringLiteral("PreviewBarcodeScreen"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    CustomAppBarParams bar;
    bar.title = TranslateContextX::tr(this, QStringLiteral("viewbar"));
    bar.title_center = true;
    m_column->addWidget(new CustomAppBar(new CustomBackButton(), bar, this));
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    connect(previewLabels(), &LabelPrinterProvider::changed, this, &PreviewBarcodeScreen::rebuild);
    _loadAssignedPrinter();
    rebuild();
    // Fetches only when the shared provider holds no settings, so arriving from a screen that has
    // loaded them costs no request. The check waits for the event loop, and is dropped if the
    // screen is gone by then.
    QTimer::singleShot(0, this, [this] {
        if (previewLabels()->settings().isEmpty()) {
            previewLabels()->getList(_businessId(), false, this);
        }
    });
}

// ---- label values ----

int PreviewBarcodeScreen::countOf(const StockListDatum &item) const {
    // An item with no entry counts as one sticker, while a stored 0 stays 0. Two items with counts
    // 3 and no entry give totalStickers 4.
    return stickerCounts.value(stickers::itemKey(item), 1);
}

int PreviewBarcodeScreen::totalStickers() const {
    int total = 0;
    for (const StockRow &item : items) {
        total += countOf(*item);
    }
    return total;
}

// Prefers the business handed to the screen, then the currently selected one; 0 means neither has
// an id.
qint64 PreviewBarcodeScreen::_businessId() const {
    if (business && business->business_id) {
        return *business->business_id;
    }
    const std::optional<MybusinessDatum> &current =
        appContainer().read(addBusinesProvider)->selectedBusiness();
    return current && current->business_id ? *current->business_id : 0;
}

// The generated code depends on the clock and a random number, so a second call would give another
// value. Keeping the first one under the item's key makes the barcode hold still while the screen
// is rebuilt.
QString PreviewBarcodeScreen::_fallbackBarcode(const StockListDatum &item, qint64 key) {
    const auto it = fallbackCodes.constFind(key);
    if (it != fallbackCodes.constEnd()) {
        return *it;
    }
    // bounded excludes its upper end, so the random part is 10 to 99 and has two digits
    // throughout.
    const QString made =
        stickers::generateShortBarcode(item, QDateTime::currentMSecsSinceEpoch(),
                                       int(QRandomGenerator::global()->bounded(10, 100)));
    fallbackCodes.insert(key, made);
    return made;
}

// An item with no code in stickerCodes passes an empty string to barcodeValue; when that finds no
// usable value either, the remembered fallback is used.
QString PreviewBarcodeScreen::_getBarcode(const StockListDatum &item) {
    const qint64 key = stickers::itemKey(item);
    if (const std::optional<QString> value =
            stickers::barcodeValue(item, stickerCodes.value(key))) {
        return *value;
    }
    return _fallbackBarcode(item, key);
}

// Gathers one item's values under its own switches. The business name is taken from business
// alone, without the selected-business fallback that _businessId has, so a screen opened without a
// record passes none.
LabelData PreviewBarcodeScreen::_labelData(const StockListDatum &item) {
    const qint64 key = stickers::itemKey(item);
    return stickers::labelData(item, _getBarcode(item), _getShowMrpPrice(key),
                               _getShowBusinessName(key),
                               business ? business->bussiness_name : std::nullopt, labelToday());
}

// One design serves the whole list, so a value is wanted as soon as one item needs it: with the
// name switched off for the first item and on for the second, businessName is true. An empty
// business name or an empty price text does not count. The caller's design is changed in place,
// and the result tells it whether to use that version.
bool PreviewBarcodeScreen::_addSwitchedValues(LabelDesign &design) const {
    const bool named = business && !business->bussiness_name.value_or(QString()).isEmpty();
    bool businessName = false;
    bool price = false;
    for (const StockRow &item : items) {
        const qint64 key = stickers::itemKey(*item);
        businessName = businessName || (named && _getShowBusinessName(key));
        price = price || !stickers::labelPrice(*item, _getShowMrpPrice(key)).isEmpty();
    }
    return stickers::addSwitchedValues(design, businessName, price);
}

double PreviewBarcodeScreen::_effectiveGap(const Setting *setting) const {
    return stickers::effectiveGap(gapOverride, setting);
}

double PreviewBarcodeScreen::_currentGap() const {
    const std::optional<Setting> setting = previewLabels()->defaultSetting();
    // The pointer refers to the local copy above and is valid for this call only; null stands for
    // having no default setting.
    return _effectiveGap(setting ? &*setting : nullptr);
}

void PreviewBarcodeScreen::stepGap(double delta) {
    // Steps from the gap on show, so the first press continues from the effective value and not
    // from zero. From then on the result is held as the override, for all items alike.
    gapOverride = stickers::stepGap(_currentGap(), delta);
    rebuild();
}

void PreviewBarcodeScreen::selectTab(int index) {
    selectedIndex = index;
    rebuild();
}

// ---- the screen ----

void PreviewBarcodeScreen::rebuild() {
    // Keeps the index inside the list, as buildContent uses it without a check: with 3 items,
    // index 5 becomes 2, and an empty list gives 0.
    if (selectedIndex >= items.size()) {
        selectedIndex = items.isEmpty() ? 0 : int(items.size()) - 1;
    }
    // Rebuilds can start from a widget inside the old content, such as a tab's click, so it is
    // deleted later. Hiding it makes the layout give up its space at once; its destruction then
    // removes it from m_column.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = buildContent();
    m_column->addWidget(m_content, 1);
    Q_EMIT rebuilt();
}

QWidget *PreviewBarcodeScreen::buildContent() {
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Returning here leaves out the print bar as well, and protects the item lookup below.
    if (items.isEmpty()) {
        auto *empty = new Nodata({}, content);
        empty->setObjectName(QStringLiteral("previewEmpty"));
        column->addWidget(empty, 1);
        return content;
    }
    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(16, 12, 16, 12);
    rows->setSpacing(12);
    // Relies on the list being non-empty and on rebuild having limited the index first.
    const StockListDatum &item = *items.at(selectedIndex);
    rows->addWidget(tabsRow(body));
    rows->addWidget(printerCard(body));
    rows->addWidget(previewCard(item, body));
    rows->addWidget(customizationCard(item, body));
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // Added outside the scroll area, so the print action stays in view however long the cards get.
    column->addWidget(printBar(content));
    return content;
}

QWidget *PreviewBarcodeScreen::tabsRow(QWidget *parent) {
    auto *strip = new QScrollArea(parent);
    strip->setObjectName(QStringLiteral("productTabs"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    // The strip has a fixed height and is meant to move sideways, so the vertical bar would only
    // cover part of the chips.
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(46);
    auto *chips = new QWidget(strip);
    auto *row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    for (int index = 0; index < items.size(); ++index) {
        const StockListDatum &item = *items.at(index);
        auto *chip = new QPushButton(item.product_name.value_or(QString()) + QStringLiteral(" (") +
                                         QString::number(countOf(item)) + QLatin1Char(')'),
                                     chips);
        chip->setObjectName(QStringLiteral("productTab"));
        chip->setCursor(Qt::PointingHandCursor);
        const bool chosen = index == selectedIndex;
        // The chips share one object name; this property tells the chosen one apart without
        // reading its style.
        chip->setProperty("selected", chosen);
        chip->setStyleSheet(
            chosen ? QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                    "border-radius: 16px; padding: 6px 14px; font-weight: 600; }")
                         .arg(appPrimaryColor)
                   : QStringLiteral("QPushButton { background: white; color: #424242; border: 1px "
                                    "solid #D0D0D0; border-radius: 16px; padding: 6px 14px; }"));
        connect(chip, &QPushButton::clicked, this, [this, index] { selectTab(index); });
        row->addWidget(chip);
    }
    row->addStretch(1);
    strip->setWidget(chips);
    return strip;
}

QWidget *PreviewBarcodeScreen::printerCard(QWidget *parent) {
    QFrame *card = previewCardFrame(QStringLiteral("printerCard"), parent);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new MaterialIcon(QStringLiteral("qr_code"), 26,
                                    HexColor::hexToColor(appPrimaryColor), card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = new QLabel(QStringLiteral("Label Printer"), card);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(labelscreens::kGrey));
    texts->addWidget(caption);
    auto *name =
        boldLabel(printerName.value_or(QStringLiteral("Not set - will ask on print")), card);
    name->setObjectName(QStringLiteral("printerName"));
    texts->addWidget(name);
    if (printerAddress && !printerAddress->isEmpty()) {
        auto *address = new QLabel(*printerAddress, card);
        address->setObjectName(QStringLiteral("printerAddress"));
        address->setStyleSheet(
            QStringLiteral("color: %1; font-size: 11px;").arg(labelscreens::kGrey));
        texts->addWidget(address);
    }
    row->addLayout(texts, 1);
    auto *change = new QPushButton(QStringLiteral("Change"), card);
    change->setObjectName(QStringLiteral("changePrinter"));
    change->setFlat(true);
    change->setCursor(Qt::PointingHandCursor);
    change->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; "
                                         "padding: 6px 10px; }")
                              .arg(appPrimaryColor));
    connect(change, &QPushButton::clicked, this, &PreviewBarcodeScreen::_changePrinter);
    row->addWidget(change);
    return card;
}

QWidget *PreviewBarcodeScreen::previewCard(const StockListDatum &item, QWidget *parent) {
    QFrame *card = previewCardFrame(QStringLiteral("previewCard"), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *name = boldLabel(item.product_name.value_or(QString()), card, 1);
    name->setObjectName(QStringLiteral("previewName"));
    head->addWidget(name, 1);
    auto *badge = new QLabel(
        QStringLiteral("🖨 ") + QString::number(countOf(item)) + QStringLiteral(" Stickers"),
        card);
    badge->setObjectName(QStringLiteral("stickerBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; "
                                        "padding: 2px 8px; font-weight: 600; }")
                             .arg(labelscreens::kGreen, labelscreens::kGreenTint));
    head->addWidget(badge);
    column->addLayout(head);
    const std::optional<Setting> setting = previewLabels()->defaultSetting();
    if (setting) {
        auto *line = new QLabel(setting->name.value_or(QString()) + QStringLiteral(" - ") +
                                    setting->size.value_or(QString()),
                                card);
        line->setObjectName(QStringLiteral("settingLine"));
        line->setStyleSheet(QStringLiteral("color: %1;").arg(labelscreens::kGrey));
        column->addWidget(line);
    }
    // Empty both without a default setting and when that setting yields no design; the two cases
    // share the message in the else branch.
    const std::optional<rules::Json> design =
        setting ? stickers::designMap(*setting) : std::optional<rules::Json>();
    if (design) {
        // Falls back to 8 if config, its printer part or the dpm value is absent, so each level is
        // tested before the next is read.
        const int dpm = setting->config && setting->config->printer && setting->config->printer->dpm
                            ? int(*setting->config->printer->dpm)
                            : 8;
        // The stored design is the starting point and is replaced only when it can be read as a
        // LabelDesign and a switched value was added. A design that cannot be read still goes to
        // the preview as stored. Changes are made to a parsed copy, so the saved setting keeps its
        // own design.
        rules::Json shown = *design;
        if (rules::ReadResult<LabelDesign> read = LabelDesign::fromJson(*design)) {
            LabelDesign switched = read.value();
            if (_addSwitchedValues(switched)) {
                shown = switched.toJson();
            }
        }
        column->addWidget(new LabelImagePreview(shown, _labelData(item), dpm, card));
    } else {
        auto *none = new QLabel(
            QStringLiteral("No saved label design. Create one in Label Designer."), card);
        none->setObjectName(QStringLiteral("noDesign"));
        none->setWordWrap(true);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: %1; padding: 16px;").arg(labelscreens::kGrey));
        column->addWidget(none);
    }
    return card;
}

// The two switches apply to the item on the chosen tab, since their values are stored under its
// key; the gap below them is common to the whole print.
QWidget *PreviewBarcodeScreen::customizationCard(const StockListDatum &item, QWidget *parent) {
    QFrame *card = previewCardFrame(QStringLiteral("customizationCard"), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(boldLabel(QStringLiteral("Label Customization"), card));
    const qint64 key = stickers::itemKey(item);
    const auto switchRow = [this, card, column](const QString &caption, const QString &name,
                                                bool value, std::function<void(bool)> set) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(caption, card), 1);
        CustomToggleSwitchParams params;
        params.value = value;
        params.activeColor = HexColor::hexToColor(appPrimaryColor);
        params.onChanged = [this, set = std::move(set)](bool on) {
            set(on);
            // The rebuild discards the card holding this very toggle, so it waits until the toggle
            // has finished its change. The new value is stored first, which lets the rebuild read
            // it.
            QTimer::singleShot(0, this, &PreviewBarcodeScreen::rebuild);
        };
        auto *toggle = new CustomToggleSwitch(value, params, card);
        toggle->setObjectName(name);
        row->addWidget(toggle);
        column->addLayout(row);
    };
    // The handlers capture the key and not the item, so they still write to the right entry after
    // the tab or the content has changed.
    switchRow(QStringLiteral("Show Business Name"), QStringLiteral("showBusinessName"),
              _getShowBusinessName(key),
              [this, key](bool on) { showBusinessName.insert(key, on); });
    switchRow(QStringLiteral("Show MRP Price"), QStringLiteral("showMrpPrice"),
              _getShowMrpPrice(key), [this, key](bool on) { showMrpPrice.insert(key, on); });
    auto *gapRow = new QHBoxLayout;
    gapRow->addWidget(new QLabel(QStringLiteral("Sticker gap (mm)"), card), 1);
    const auto stepButton = [this, card](const QString &text, const QString &name, double delta) {
        auto *button = new QPushButton(text, card);
        button->setObjectName(name);
        button->setFixedSize(30, 30);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid #D0D0D0; "
                           "border-radius: 6px; font-weight: 600; }"));
        connect(button, &QPushButton::clicked, this,
                [this, delta] { QTimer::singleShot(0, this, [this, delta] { stepGap(delta); }); });
        return button;
    };
    gapRow->addWidget(stepButton(QStringLiteral("−"), QStringLiteral("gapMinus"), -0.1));
    // One decimal matches the 0.1 step of the buttons. The minimum width below keeps them from
    // shifting as the number changes.
    auto *gap = boldLabel(QString::number(_currentGap(), 'f', 1), card);
    gap->setObjectName(QStringLiteral("gapValue"));
    gap->setAlignment(Qt::AlignCenter);
    gap->setMinimumWidth(44);
    gapRow->addWidget(gap);
    gapRow->addWidget(stepButton(QStringLiteral("+"), QStringLiteral("gapPlus"), 0.1));
    column->addLayout(gapRow);
    return card;
}

QWidget *PreviewBarcodeScreen::printBar(QWidget *parent) {
    auto *bar = new labelscreens::TapFrame(parent);
    bar->setObjectName(QStringLiteral("printBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    // The cursor, caption and arrow reflect isPrinting as it was when the bar was built, so a
    // change of the flag shows only after a rebuild.
    bar->setCursor(isPrinting ? Qt::BusyCursor : Qt::PointingHandCursor);
    bar->setStyleSheet(
        QStringLiteral("#printBar { background: white; border-top: 1px solid "
                       "#E6E6E6; } QLabel { border: none; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = new QLabel(
        isPrinting ? QStringLiteral("Printing...") : QStringLiteral("Continue for Print"), bar);
    caption->setObjectName(QStringLiteral("printCaption"));
    caption->setStyleSheet(QStringLiteral("color: #676767; font-size: 12px;"));
    texts->addWidget(caption);
    // Counts stickers over the whole list, not just those of the chosen tab.
    auto *title = boldLabel(QStringLiteral("Print All Barcodes (") +
                                QString::number(totalStickers()) + QLatin1Char(')'),
                            bar, 1);
    title->setObjectName(QStringLiteral("printTitle"));
    texts->addWidget(title);
    row->addLayout(texts, 1);
    auto *round = new QFrame(bar);
    round->setObjectName(QStringLiteral("printArrow"));
    round->setFixedSize(44, 44);
    round->setAttribute(Qt::WA_StyledBackground, true);
    // A radius of 22 is half the fixed size of 44, which makes the frame a circle.
    round->setStyleSheet(QStringLiteral("#printArrow { background: %1; border-radius: 22px; }")
                             .arg(appPrimaryColor));
    auto *inner = new QHBoxLayout(round);
    inner->setContentsMargins(0, 0, 0, 0);
    if (isPrinting) {
        inner->addWidget(new Loading(20, 2.5, round), 0, Qt::AlignCenter);
    } else {
        inner->addWidget(
            new MaterialIcon(QStringLiteral("arrow_forward_ios_rounded"), 22, Qt::white, round), 0,
            Qt::AlignCenter);
    }
    row->addWidget(round);
    bar->onTap = [this] {
        // Reads the flag at the moment of the tap, not at build time, so a second tap is ignored
        // once printing has been flagged, even if the bar still shows its idle look.
        if (!isPrinting) {
            _handlePrint();
        }
    };
    return bar;
}

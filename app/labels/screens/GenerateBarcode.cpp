/*
 * Lists the products picked for barcode stickers as cards with a count stepper, shows the totals,
 * saves the codes that products still lack, then opens the sticker preview. Selection, counts and
 * codes live in the shared provider behind m_state. A card's buttons call into it, its changed
 * signal leads to rebuild, and rebuild writes the result back into the cards. m_quiet holds that
 * loop off while this screen itself writes several values. Codes are computed once, just after
 * construction; saving then goes product by product, and the preview opens only if no save failed.
 */
#include "labels/screens/GenerateBarcode.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/DashedBorderPainter.h"
#include "components/InvoiceButtonTheme.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Nodata.h"
#include "components/Roundedimage.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/text/ShopClock.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "engine/LogCategory.h"
#include "labels/StickerValues.h"
#include "labels/screens/PreviewBarcodeScreen.h"
#include "state/AddBusinesProvider.h"
#include "ui/NavRouter.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/TranslateContextX.h"
#include "ui/Util.h"

TANDIRO_LOGGING_CATEGORY(lcGenerateBarcode, "tandiro.labels.generatebarcode")

namespace {

// Reads the theme colour at each call, so a paint handler that calls it uses the current accent
// without keeping a copy.
QColor stickerPrimary() {
    return HexColor::hexToColor(appPrimaryColor);
}

}  // namespace

// ---- _StepperButton ----

_StepperButton::_StepperButton(const QString &icon, const QColor &background,
                               const QColor &iconColor, bool outlined, std::function<void()> action,
                               QWidget *parent)
    : QFrame(parent), m_action(std::move(action)), m_background(background), m_outlined(outlined) {
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("stepper"));
    // Drawn here rather than by a style sheet, which the owner's object name would unhook.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new MaterialIcon(icon, 16, iconColor, this);
    layout->addWidget(glyph, 0, Qt::AlignCenter);
    // The accent is the glyph of an outlined button and the fill of a filled one.
    ThemeNotifier::follow(this, [this, glyph] {
        if (m_outlined) {
            glyph->setColor(stickerPrimary());
        } else {
            m_background = stickerPrimary();
            update();
        }
    });
}

// Acts on release and only while the pointer is still inside, so a press can be taken back by
// dragging off the button. The action may lead to a rebuild that discards the card holding this
// button, which is why rebuild uses deleteLater.
void _StepperButton::mouseReleaseEvent(QMouseEvent *event) {
    if (m_action && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        m_action();
    }
}

void _StepperButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_outlined ? QPen(QColor(0xD0, 0xD0, 0xD0), 1) : QPen(Qt::NoPen));
    painter.setBrush(m_background);
    // The half-pixel inset keeps the 1 px outline inside the widget: 26 px across gives a shape
    // from 0.5 to 25.5, with the pen covering 0 to 26.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

// ---- DottedBorderContainer ----

DottedBorderContainer::DottedBorderContainer(QWidget *content, std::function<void()> onTap,
                                             QWidget *parent)
    : QFrame(parent), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 14, 12, 14);
    // Adding content to the layout makes this container its parent, so a caller may hand over a
    // widget created without one, as the add tile does.
    layout->addWidget(content, 1);
}

void DottedBorderContainer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = stickerPrimary();
    fill.setAlphaF(0.05);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The inset is half the 1.2 given to the dashed border below, and both use a radius of 10, so
    // the fill ends along the border. Change these numbers together.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 10, 10);
    QColor dash = stickerPrimary();
    dash.setAlphaF(0.5);
    DashedBorderPainter(dash, 1.2, 6, 4, 10).paint(painter, size());
}

void DottedBorderContainer::mouseReleaseEvent(QMouseEvent *event) {
    if (m_onTap && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        m_onTap();
    }
}

// ---- BarcodeCard ----

BarcodeCard::BarcodeCard(const QString &name, const QString &price, const QString &code,
                         const QString &thumbnail, const QString &count, Actions actions,
                         QWidget *parent)
    : QFrame(parent), m_actions(std::move(actions)) {
    // The style sheet below selects the card by this name, so the two must change together.
    // Selecting by name also keeps the border and background off the child widgets.
    setObjectName(QStringLiteral("BarcodeCard"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("#BarcodeCard { background: white; border: 1px solid #E6E6E6; "
                       "border-radius: 12px; } QLabel { border: none; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    const std::optional<QString> address = stickers::pictureAddress(Urls::baseurl(), thumbnail);
    RoundedimageParams picture;
    picture.backgroundColor = QStringLiteral("#EEEEEE");
    // A name that cannot be loaded safely shows the fallback picture at once.
    auto *image = address ? new Roundedimage(42, *address, false, picture, this)
                          : new Roundedimage(42, QStringLiteral("assets/images/imagefallback.png"),
                                             true, picture, this);
    image->setObjectName(QStringLiteral("thumbnail"));
    image->setFixedSize(42, 42);
    top->addWidget(image, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("productName"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    auto *priceText = new QLabel(price, this);
    priceText->setObjectName(QStringLiteral("price"));
    priceText->setStyleSheet(QStringLiteral("color: #2E7D32; font-weight: 600;"));
    line->addWidget(priceText);
    auto *dot = new QLabel(QStringLiteral("•"), this);
    dot->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    line->addWidget(dot);
    m_code = new QLabel(code, this);
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setStyleSheet(QStringLiteral("color: #616161;"));
    line->addWidget(m_code, 1);
    texts->addLayout(line);
    top->addLayout(texts, 1);
    // The button calls the callback without testing it, as the other controls of the card do.
    // Whoever builds a card must set remove, decrease, increase, typed and finished, because
    // calling an empty std::function throws.
    auto *close = new _StepperButton(
        QStringLiteral("close"), QColor(Qt::white), QColor(0x75, 0x75, 0x75), false,
        [this] { m_actions.remove(); }, this);
    close->setObjectName(QStringLiteral("removeSticker"));
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);

    auto *stepper = new QHBoxLayout;
    stepper->setSpacing(8);
    auto *caption = new QLabel(TranslateContextX::tr(this, QStringLiteral("noofstickers")), this);
    caption->setStyleSheet(QStringLiteral("color: #616161;"));
    stepper->addWidget(caption, 1);
    auto *minus = new _StepperButton(
        QStringLiteral("remove"), QColor(Qt::white), stickerPrimary(), true,
        [this] { m_actions.decrease(); }, this);
    minus->setObjectName(QStringLiteral("minus"));
    stepper->addWidget(minus);
    m_count = new QLineEdit(count, this);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setMaxLength(4);
    // Zero digits must stay a valid input. QLineEdit emits editingFinished only for acceptable
    // text, so a pattern asking for at least one digit would leave a cleared field without its
    // finished call.
    m_count->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), m_count));
    m_count->setInputMethodHints(Qt::ImhDigitsOnly);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setFixedWidth(56);
    QFont countFont = m_count->font();
    countFont.setBold(true);
    m_count->setFont(countFont);
    m_count->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #D0D0D0; border-radius: 6px; padding: 2px; }"));
    // textEdited reports only the user's changes. With textChanged, the setText in refresh would
    // come back as typing and write to the state again.
    connect(m_count, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_actions.typed(text); });
    // Enter and a focus taken elsewhere both end the typing.
    connect(m_count, &QLineEdit::editingFinished, this, [this] { m_actions.finished(); });
    stepper->addWidget(m_count);
    auto *plus = new _StepperButton(
        QStringLiteral("add"), stickerPrimary(), QColor(Qt::white), false,
        [this] { m_actions.increase(); }, this);
    plus->setObjectName(QStringLiteral("plus"));
    stepper->addWidget(plus);
    column->addLayout(stepper);
}

// QLineEdit emits its signals for Enter but lets the key travel on to its parent. The card stops
// it here, so Enter in the count field only ends the typing and triggers nothing further up.
void BarcodeCard::keyPressEvent(QKeyEvent *event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_count != nullptr && m_count->hasFocus()) {
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Updates a card in place; name, price and picture stay as they were given to the constructor.
void BarcodeCard::refresh(const QString &code, const QString &count) {
    m_code->setText(code);
    // setText moves the cursor to the end and clears selection and undo history. As a rebuild
    // follows each keystroke that changes the state, writing an equal text would disturb someone
    // editing in the middle of the number.
    if (m_count->text() != count) {
        m_count->setText(count);
    }
}

// ---- GenerateBarcode ----

GenerateBarcode::GenerateBarcode(std::optional<MybusinessDatum> businessRecord, QWidget *parent)
    : QWidget(parent),
      business(std::move(businessRecord)),
      m_state(*appContainer().read(addBusinesProvider)) {
    setObjectName(QStringLiteral("GenerateBarcode"));
    // A click on the screen outside the count field takes the focus, which ends the typing.
    setFocusPolicy(Qt::ClickFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CustomAppBarParams bar;
    bar.title = TranslateContextX::tr(this, QStringLiteral("genbar"));
    bar.title_center = true;
    column->addWidget(new CustomAppBar(new CustomBackButton(), bar, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("stickerList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listBody = new QWidget(scroll);
    m_listBody->setFocusPolicy(Qt::ClickFocus);
    auto *body = new QVBoxLayout(m_listBody);
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(10);
    // The cards get a widget of their own, so that rebuild can append to m_list and they still
    // stay above the add tile and the summary.
    auto *cards = new QWidget(m_listBody);
    m_list = new QVBoxLayout(cards);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    body->addWidget(cards);

    auto *addContent = new QWidget;
    auto *addRow = new QHBoxLayout(addContent);
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->addStretch(1);
    auto *addIcon = new MaterialIcon(QStringLiteral("add"), 20, stickerPrimary(), addContent);
    addIcon->followThemeColor(stickerPrimary);
    addRow->addWidget(addIcon);
    auto *addText =
        new QLabel(TranslateContextX::tr(this, QStringLiteral("addanotherproduct")), addContent);
    ThemePalette::followStyle(addText, [] {
        return QStringLiteral("color: %1; font-weight: 600;").arg(appPrimaryColor);
    });
    addRow->addWidget(addText);
    addRow->addStretch(1);
    auto *addTile = new DottedBorderContainer(
        addContent, [this] { _onAddAnotherProduct(); }, m_listBody);
    addTile->setObjectName(QStringLiteral("addAnotherProduct"));
    body->addWidget(addTile);

    m_summary = new QFrame(m_listBody);
    m_summary->setObjectName(QStringLiteral("stickerSummary"));
    m_summary->setAttribute(Qt::WA_StyledBackground, true);
    ThemePalette::followStyle(m_summary, [] {
        return QStringLiteral(
                   "#stickerSummary { background: %1; border-radius: 12px; } QLabel { color: "
                   "white; }")
            .arg(appPrimaryColor);
    });
    auto *summary = new QHBoxLayout(m_summary);
    summary->setContentsMargins(16, 12, 16, 12);
    // value is a reference to the member pointer: each call creates the label and stores it in
    // m_totalProducts or m_totalStickers, which rebuild fills. Both calls must therefore come
    // before the first rebuild.
    const auto figure = [this](const QString &captionKey, QLabel *&value, Qt::Alignment align) {
        auto *box = new QVBoxLayout;
        auto *caption = new QLabel(TranslateContextX::tr(this, captionKey), m_summary);
        caption->setAlignment(align);
        value = new QLabel(m_summary);
        value->setAlignment(align);
        QFont big = value->font();
        big.setBold(true);
        big.setPointSizeF(big.pointSizeF() + 2);
        value->setFont(big);
        box->addWidget(caption);
        box->addWidget(value);
        return box;
    };
    summary->addLayout(figure(QStringLiteral("totalproducts"), m_totalProducts, Qt::AlignLeft));
    summary->addStretch(1);
    summary->addLayout(figure(QStringLiteral("totalstickers"), m_totalStickers, Qt::AlignRight));
    m_totalProducts->setObjectName(QStringLiteral("totalProducts"));
    m_totalStickers->setObjectName(QStringLiteral("totalStickers"));
    body->addWidget(m_summary);
    body->addStretch(1);
    scroll->setWidget(m_listBody);
    m_scroll = scroll;
    column->addWidget(scroll, 1);

    // Has the same stretch as the scroll area and takes its place: rebuild shows one of the two,
    // depending on whether anything is selected.
    m_empty = new Nodata({}, this);
    m_empty->setObjectName(QStringLiteral("stickerEmpty"));
    column->addWidget(m_empty, 1);

    auto *footer = new QWidget(this);
    auto *footerRow = new QVBoxLayout(footer);
    footerRow->setContentsMargins(16, 8, 16, 12);
    InvoiceButtonThemeParams action;
    action.onclick = [this] { _onGenerateAndPreview(); };
    m_actionRow = new InvoiceButtonTheme(TranslateContextX::tr(this, QStringLiteral("genbar")),
                                         TranslateContextX::tr(this, QStringLiteral("viewbar")),
                                         action, footer);
    m_actionRow->setObjectName(QStringLiteral("stickerAction"));
    footerRow->addWidget(m_actionRow);
    m_spinner = new Loading(36, footer);
    m_spinner->setObjectName(QStringLiteral("stickerBusy"));
    footerRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    column->addWidget(footer);

    // Connected before the first rebuild, which itself writes to m_state; m_quiet keeps those
    // writes from starting a rebuild inside the rebuild.
    connect(&m_state, &AddBusinesProvider::changed, this, &GenerateBarcode::onStateChanged);
    rebuild();
    // Runs once control is back in the event loop, and is dropped if the screen is destroyed
    // before that. Until then a product with no SKU, no stored barcode and no code in m_state
    // shows "-".
    QTimer::singleShot(0, this, &GenerateBarcode::computeCodes);
}

// Filters the stock list afresh on each call and keeps its order; a row whose flag is unset counts
// as not selected. The rows are handles that are dereferenced unchecked, so the list must hold no
// null row.
QList<StockRow> GenerateBarcode::selectedProducts() const {
    QList<StockRow> selected;
    for (const StockRow &row : m_state.stockList()) {
        if (row->isSelected.value_or(false)) {
            selected.append(row);
        }
    }
    return selected;
}

// The business the screen was opened with comes first, then the one selected in the app. The
// result is empty when neither has an id, and it goes into the save payload as it is.
QString GenerateBarcode::shopId() const {
    if (business && business->business_id) {
        return QString::number(*business->business_id);
    }
    const std::optional<MybusinessDatum> &current = m_state.selectedBusiness();
    return current && current->business_id ? QString::number(*current->business_id) : QString();
}

// Gives each selected product its code. The whole stock list goes in as the catalogue, not just
// the selection, because a new code must also differ from barcodes of products that are not
// selected. bounded(low, high) leaves out high, which matches the half-open range selectionCodes
// asks for.
void GenerateBarcode::computeCodes() {
    QRandomGenerator *random = QRandomGenerator::global();
    const QHash<qint64, QString> codes = stickers::selectionCodes(
        selectedProducts(), m_state.stockList(), QDateTime::currentMSecsSinceEpoch(),
        [random](int low, int high) { return int(random->bounded(low, high)); });
    // Without the flag, each code stored could trigger a full rebuild through the changed signal,
    // so five products could mean five rebuilds. The single call after the loop replaces them.
    m_quiet = true;
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        m_state.setStickerCode(it.key(), it.value());
    }
    m_quiet = false;
    rebuild();
}

void GenerateBarcode::onStateChanged() {
    if (!m_quiet) {
        rebuild();
    }
}

// Presses that child widgets ignore travel up to here. Taking the focus makes the count field emit
// editingFinished, so a half-typed count is settled.
void GenerateBarcode::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

// Brings the whole screen in line with m_state and can be called at any time, except between
// setting and clearing m_quiet: it clears the flag itself and would end the caller's quiet stretch
// early.
void GenerateBarcode::rebuild() {
    const QList<StockRow> selected = selectedProducts();
    // Each product's count field holds its count from the first time it shows.
    m_quiet = true;
    for (const StockRow &row : selected) {
        const qint64 id = stickers::itemKey(*row);
        // Tests for the entry, not for its text, so a field the user has just emptied stays empty
        // instead of jumping back to a number. A product first shown with a count of 3 starts at
        // "3", one without a count at "1".
        if (!m_state.stickerCountFields().contains(id)) {
            m_state.setStickerCountField(id, QString::number(m_state.stickerCounts().value(id, 1)));
        }
    }
    m_quiet = false;

    QList<qint64> ids;
    ids.reserve(selected.size());
    for (const StockRow &row : selected) {
        ids.append(stickers::itemKey(*row));
    }
    // Text for the card only; saving and the preview take their codes from m_state.stickerCodes().
    // The SKU wins, then the stored barcode, then the computed code. A text barcode is shown
    // untrimmed, a numeric one by its digits.
    const auto codeText = [this](const StockListDatum &row) {
        if (row.sku && !row.sku->trimmed().isEmpty()) {
            return *row.sku;
        }
        if (!stickers::storedBarcode(row).isEmpty()) {
            return row.barcode.is_string() ? QString::fromStdString(row.barcode.get<std::string>())
                                           : stickers::storedBarcode(row);
        }
        return m_state.stickerCodes().value(stickers::itemKey(row), QStringLiteral("-"));
    };
    // The comparison covers ids and their order. While both are unchanged the cards are kept and
    // only refreshed, so the count field being typed in keeps its focus and cursor.
    if (ids != m_shownIds) {
        // The cards of another selection: made anew (the typing, if any, has ended).
        for (const QPointer<BarcodeCard> &card : std::as_const(m_cards)) {
            if (card) {
                // Hidden at once because deletion waits for the event loop, and old and new cards
                // would otherwise share the list until then. Deleting directly is not an option: a
                // click on the card's own remove button may still be running.
                card->hide();
                card->deleteLater();
            }
        }
        m_cards.clear();
        for (const StockRow &row : selected) {
            const qint64 id = stickers::itemKey(*row);
            BarcodeCard::Actions actions;
            actions.remove = [this, row] { m_state.removestickerItem(*row); };
            actions.decrease = [this, row] { m_state.decreasesticker(*row); };
            actions.increase = [this, row] { m_state.increasesticker(*row); };
            actions.typed = [this, row, id](const QString &text) {
                // The text is stored quietly first, then the count with signals on, giving one
                // rebuild per keystroke. The order matters: with "1" stored and "12" typed, a
                // rebuild before the text is stored would make refresh put "1" back into the
                // field.
                m_quiet = true;
                m_state.setStickerCountField(id, text);
                m_quiet = false;
                m_state.setStickerCountFromText(*row, text);
            };
            actions.finished = [this, row] { m_state.finalizeStickerCount(*row); };
            auto *card =
                new BarcodeCard(row->product_name.value_or(QString()), stickers::cardPrice(*row),
                                codeText(*row), row->thumbnail.value_or(QString()),
                                m_state.stickerCountFields().value(id), actions, m_listBody);
            // Holds the itemKey, which is the product id for a row without a stock id.
            card->setProperty("stockId", id);
            m_list->addWidget(card);
            m_cards.insert(id, card);
        }
        m_shownIds = ids;
    } else {
        for (const StockRow &row : selected) {
            const qint64 id = stickers::itemKey(*row);
            if (BarcodeCard *card = m_cards.value(id)) {
                card->refresh(codeText(*row), m_state.stickerCountFields().value(id));
            }
        }
    }

    int stickerTotal = 0;
    // A product without a stored count adds 1, the same default its field starts with: counts of 3
    // and none make 4 stickers.
    for (const qint64 id : std::as_const(ids)) {
        stickerTotal += m_state.stickerCounts().value(id, 1);
    }
    m_totalProducts->setText(QString::number(selected.size()) + QLatin1Char(' ') +
                             TranslateContextX::tr(this, QStringLiteral("items")));
    m_totalStickers->setText(QString::number(stickerTotal) + QLatin1Char(' ') +
                             TranslateContextX::tr(this, QStringLiteral("stickers")));
    m_scroll->setVisible(!selected.isEmpty());
    m_empty->setVisible(selected.isEmpty());
    // The button and the spinner trade places, so a second run cannot be started from the button
    // while saves are going on.
    m_actionRow->setVisible(!m_busy);
    m_spinner->setVisible(m_busy);
    // Comes last, so a listener finds cards, totals and visibility already up to date.
    Q_EMIT rebuilt();
}

// Saves the codes that are not yet the products' barcodes, then opens the preview.
void GenerateBarcode::_onGenerateAndPreview() {
    if (m_busy) {
        return;
    }
    const QList<StockRow> selected = selectedProducts();
    // Copies taken at the tap. The saves run on over several replies, and changes to m_state in
    // the meantime alter neither the codes being saved nor the counts handed to the preview.
    const QHash<qint64, int> counts = m_state.stickerCounts();
    const QHash<qint64, QString> codes = m_state.stickerCodes();
    QList<StockRow> toSave;
    for (const StockRow &row : selected) {
        if (stickers::needsSave(*row, codes.value(stickers::itemKey(*row)))) {
            toSave.append(row);
        }
    }
    // With nothing to save the preview opens straight away; generated is emitted only at the end
    // of a run that had saves.
    if (toSave.isEmpty()) {
        _navigateToPreview(counts);
        return;
    }
    // Must be set before rebuild, which reads it to swap the button for the spinner.
    m_busy = true;
    rebuild();
    saveNext(std::move(toSave), codes, counts, false);
}

// Handles the first product of the list and calls itself with the rest once the reply is in, so
// only one save is under way at a time. The arguments are passed by value because the callbacks
// need them after this call has returned. failed stays true once set: if the second of three
// products fails, the third is still saved, but the run ends with the message and no preview.
void GenerateBarcode::saveNext(QList<StockRow> toSave, QHash<qint64, QString> codes,
                               QHash<qint64, int> counts, bool failed) {
    if (toSave.isEmpty()) {
        // Cleared before rebuild, so the button is back whether the run ends in the message or in
        // the preview.
        m_busy = false;
        rebuild();
        if (failed) {
            Util::showSnackBar(this, QStringLiteral("Some barcodes failed to update"));
        } else {
            _navigateToPreview(counts);
        }
        Q_EMIT generated(!failed);
        return;
    }
    const StockRow row = toSave.takeFirst();
    const qint64 id = stickers::itemKey(*row);
    const QString code = codes.value(id);
    const QString shop = shopId();
    // Logs the single product; the user gets one message for the whole run at its end.
    const auto failure = [id](const QString &error) {
        qCDebug(lcGenerateBarcode).noquote()
            << QStringLiteral("Error updating product for %1: %2").arg(id).arg(error);
    };
    // A product edit writes every field: they come from the server's row as it is now, so a
    // stock change made elsewhere since the list loaded is not written back over.
    m_state.readStickerRow(
        *row, shop, this,
        [this, row, id, code, shop, failure, toSave, codes, counts, failed](const StockRow &fresh) {
            // An unreadable product is skipped and marks the run as failed. Carrying on matters,
            // because stopping here would leave m_busy set and the spinner showing.
            if (!fresh) {
                failure(QStringLiteral("the product could not be read again"));
                saveNext(toSave, codes, counts, true);
                return;
            }
            m_state.StockAdd(
                this, true, stickers::savePayload(*fresh, shop, code, ShopClock::today()),
                std::nullopt, std::nullopt,
                [this, row, code, failure, toSave, codes, counts,
                 failed](const business::StockAddResult &result) {
                    // A copy, since values captured by a lambda are constant inside it. It starts
                    // from the earlier outcome, so a later success does not hide a failure before
                    // it.
                    bool nowFailed = failed;
                    // Success means that the reply holds a stock row. A reply with saved set but
                    // no row counts as failed, and the code is then not applied to the list.
                    if (result.row) {
                        // The code goes to row, the entry from the screen's own selection; fresh
                        // served only to build the payload.
                        m_state.applyStickerBarcode(row, code);
                    } else {
                        failure(result.saved ? QStringLiteral("no stock row in the reply")
                                             : QStringLiteral("the save was refused"));
                        nowFailed = true;
                    }
                    saveNext(toSave, codes, counts, nowFailed);
                });
        });
}

// Both callers come here only when no save is left over or has failed. Products and codes are read
// from m_state now, while the counts are those from the tap.
void GenerateBarcode::_navigateToPreview(const QHash<qint64, int> &counts) {
    const QList<StockRow> items = selectedProducts();
    const QHash<qint64, QString> codes = m_state.stickerCodes();
    NavRouter::push(false, QStringLiteral("PreviewBarcodeScreen"),
                    new PreviewBarcodeScreen(business, counts, codes, items), this);
    // Has to follow the construction of the preview: the products are found through their
    // selection flag, so resetting first could leave the preview with nothing to show.
    m_state.resetBarcodeSelection();
}

// Goes back one panel to pick more products. Nothing is reset on the way, so the selection, counts
// and codes stay in m_state.
void GenerateBarcode::_onAddAnotherProduct() {
    appContainer().read(panelNavProvider)->pop();
}

/*
 * Shows the form that corrects one product's stock to the counted amount and sends it off. The
 * constructor builds the widgets once; after that rebuild refreshes the dropdowns, the portal
 * figure and the banner from the chosen product, the reason, the typed count and the shared
 * provider state. Picks, edits, provider changes and theme switches all end in rebuild, so it has
 * to stay cheap and repeatable. _submit checks the same fields, hands them to the provider and
 * closes the route with true once the stock is settled.
 */
#include "catalogue/audit/SettleSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/audit/AuditLook.h"
#include "catalogue/audit/StockAudit.h"
#include "components/FormTextField.h"
#include "components/MaterialIcon.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/ThemeNotifier.h"
#include "state/AddBusinesProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/NavRoute.h"
#include "ui/Responsive.h"
#include "ui/Util.h"

namespace {

// Keeps what filterActual keeps of every edit.
class SettleActualFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &,
                                      const TextEditingValue &newValue) const override {
        const QString kept = SettleSheet::filterActual(newValue.text);
        // An edit that passes whole is returned as it came, which keeps its cursor and selection.
        // Otherwise the cursor goes to the end of what was kept: "12a" becomes "12" with the
        // cursor at 2.
        if (kept == newValue.text) {
            return newValue;
        }
        return TextEditingValue::withCursor(kept, int(kept.size()));
    }
};

// A label in one of the audit's colours, kept through theme changes.
QLabel *settleLabel(const QString &text, int pixelSize, int weight, QColor (*colour)(),
                    QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    // The colour comes in as a function and not as a value, so the style can ask for it again when
    // the theme changes.
    ThemePalette::followStyle(label, [colour] {
        return QStringLiteral("color: %1; background: transparent;").arg(auditlook::css(colour()));
    });
    return label;
}

// Takes the colours as they are at this moment, so the result is good for one theme only. The
// error borders repeat the normal ones, as bad input is reported by _submit in a snack bar. Equal
// minimum and maximum lines keep the height fixed while typing.
FieldLook settleFieldLook(const QString &hint, int lines) {
    FieldLook look;
    look.enabled = {FieldBorderStyle::Kind::Outline, auditlook::line(), 1, 8};
    look.disabled = look.enabled;
    look.focused = {FieldBorderStyle::Kind::Outline, auditlook::blue(), 1, 8};
    look.error = look.enabled;
    look.focusedError = look.focused;
    look.fill = auditlook::fill();
    look.textColor = auditlook::text();
    look.hint = hint;
    look.hintColor = auditlook::grey();
    look.padding = QMargins(10, 10, 10, 10);
    look.minLines = lines;
    look.maxLines = lines;
    return look;
}

// A field in the audit's look, kept through theme changes.
FormTextField *settleField(TextEditingController *controller, const QString &hint, int lines,
                           const FieldBehaviour &behaviour, QWidget *parent) {
    auto *field = new FormTextField(controller, settleFieldLook(hint, lines), behaviour, parent);
    // The look holds plain colours, so a theme change builds a new one; the hint and the line
    // count are captured because they are part of it.
    ThemeNotifier::follow(
        field, [field, hint, lines] { field->setColours(settleFieldLook(hint, lines)); });
    return field;
}

// A framed box with a caption over its content.
QWidget *settleStockBox(const QString &caption, QWidget *content, QWidget *parent) {
    auto *box = new QFrame(parent);
    // The style names this object so that the border and background stay on the box and do not
    // pass down to the label and field inside it.
    box->setObjectName(QStringLiteral("SettleStockBox"));
    ThemePalette::followStyle(box, [] {
        return QStringLiteral(
                   "#SettleStockBox { background: %1; border: 1px solid %2; "
                   "border-radius: 10px; }")
            .arg(auditlook::css(auditlook::card()), auditlook::css(auditlook::line()));
    });
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    column->addWidget(settleLabel(caption, 12, 400, auditlook::grey, box));
    // The content may arrive without a parent, as the portal label and the count field do; from
    // here on the box owns it.
    content->setParent(box);
    column->addWidget(content);
    // The sheet is sized from its content's hints; the field's own comes late.
    box->setMinimumHeight(92);
    return box;
}

}  // namespace

// Keeps the longest start of the text that reads as digits, a point and up to two decimals, and
// drops everything from the first character that does not fit. "12.345" gives "12.34", "1,5" gives
// "1", ".5" stays, and "-3" gives an empty text, so a minus cannot be typed.
QString SettleSheet::filterActual(const QString &text) {
    qsizetype end = 0;
    // isDigit also accepts the digits of other scripts; the test below 128 limits them to 0 to 9.
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128) {
        ++end;
    }
    // A point with nothing after it is kept, or "12." would lose it before the decimals could be
    // typed.
    if (end < text.size() && text.at(end) == QLatin1Char('.')) {
        ++end;
        int decimals = 0;
        while (decimals < 2 && end < text.size() && text.at(end).isDigit() &&
               text.at(end).unicode() < 128) {
            ++end;
            ++decimals;
        }
    }
    return text.left(end);
}

// The difference is the actual count less the portal stock. A count of 12 against 10 gives 2 and
// the green texts, 7 against 10 gives -3 and the red ones, and equal figures give the blue ones.
SettleSheet::Banner SettleSheet::bannerFor(const Decimal &difference) {
    const QString x = StockAudit::_fmtQty(difference);
    if (difference > Decimal()) {
        return {QStringLiteral("Difference: +") + x + QStringLiteral(" (") + x +
                    QStringLiteral(" additional items in the Stock)"),
                QStringLiteral("Settle: +") + x, auditlook::green()};
    }
    if (difference == Decimal()) {
        return {QStringLiteral("Difference: 0 (Stock Equal)"), QStringLiteral("Settle: 0"),
                auditlook::blue()};
    }
    // Negated so that the sentence in brackets names an amount without a sign, while the two
    // figures keep the signed text.
    const QString y = StockAudit::_fmtQty(-difference);
    return {QStringLiteral("Difference: ") + x + QStringLiteral(" (") + y +
                QStringLiteral(" additional items in the portal)"),
            QStringLiteral("Settle: ") + x, auditlook::red()};
}

// The preselected row may be null; the form then opens with no product and "-" as its portal
// stock.
SettleSheet::SettleSheet(const StockRow &preselected, QWidget *parent)
    : QWidget(parent),
      m_state(appContainer().read(addBusinesProvider)),
      m_chosen(preselected),
      m_actual(new TextEditingController(QString(), this)),
      m_note(new TextEditingController(QString(), this)) {
    setObjectName(QStringLiteral("SettleSheet"));
    // Decided once, at opening: the handle and the close button are not added or taken away when
    // the window is resized later.
    const bool narrow = Responsive::isMobile(parent != nullptr ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, narrow ? 10 : 20, 20, 20);
    column->setSpacing(10);

    if (narrow) {
        auto *handle = new QFrame(this);
        handle->setFixedSize(44, 5);
        handle->setStyleSheet(QStringLiteral("background: #C4C8CE; border-radius: 2px;"));
        column->addWidget(handle, 0, Qt::AlignHCenter);
    }
    auto *titleRow = new QHBoxLayout();
    titleRow->addWidget(
        settleLabel(QStringLiteral("Settle Product Stock"), 18, 600, auditlook::text, this), 1);
    if (narrow) {
        auto *close = new QPushButton(this);
        close->setObjectName(QStringLiteral("SettleSheetClose"));
        close->setFixedSize(30, 30);
        close->setFlat(true);
        close->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; }"));
        auto *cross = new MaterialIcon(QStringLiteral("close"), 22, auditlook::text(), close);
        cross->followThemeColor(auditlook::text);
        // Lets presses on the icon reach the button that carries it.
        cross->setAttribute(Qt::WA_TransparentForMouseEvents);
        // (30 - 22) / 2 = 4 centres the icon in the button.
        cross->move(4, 4);
        connect(close, &QPushButton::clicked, this, [this] {
            // Closes without a value, unlike a settled sheet, which closes with true. There is no
            // route when the sheet is shown outside one.
            if (NavRoute *route = NavRoute::of(this)) {
                route->close();
            }
        });
        titleRow->addWidget(close);
    }
    column->addLayout(titleRow);

    column->addWidget(
        settleLabel(QStringLiteral("Select Product"), 13, 600, auditlook::text, this));
    // Starts with empty params; the first rebuild below fills in the items, the selection and the
    // callback.
    m_productField = new AllDropdownTrigger(AllDropdownTriggerParams<StockRow>{}, this);
    m_productField->setObjectName(QStringLiteral("SettleProductField"));
    m_productField->setMinimumHeight(52);
    column->addWidget(m_productField);

    auto *boxes = new QHBoxLayout();
    boxes->setSpacing(10);
    // Made without a parent because settleStockBox takes it over in the next step.
    m_portal = settleLabel(QStringLiteral("-"), 16, 600, auditlook::text, nullptr);
    m_portal->setObjectName(QStringLiteral("SettlePortal"));
    m_portal->setMinimumHeight(44);
    boxes->addWidget(settleStockBox(QStringLiteral("Portal Stock (System)"), m_portal, this), 1);
    FieldBehaviour actual;
    actual.type = KeyboardType::Decimal;
    // The formatter applies to typed and pasted text alike, so the keyboard type is not what keeps
    // letters out.
    actual.inputFormatters = {std::make_shared<SettleActualFormatter>()};
    m_actualField = settleField(m_actual, QStringLiteral("0"), 1, actual, nullptr);
    m_actualField->setObjectName(QStringLiteral("SettleActualField"));
    boxes->addWidget(settleStockBox(QStringLiteral("Actual Stock (in Shop)"), m_actualField, this),
                     1);
    column->addLayout(boxes);

    column->addWidget(
        settleLabel(QStringLiteral("Adjustment Reason"), 13, 600, auditlook::text, this));
    m_reasonField = new AllDropdownTrigger(AllDropdownTriggerParams<StockAuditReasonDatum>{}, this);
    m_reasonField->setObjectName(QStringLiteral("SettleReasonField"));
    m_reasonField->setMinimumHeight(52);
    column->addWidget(m_reasonField);

    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("SettleBanner"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    // The blue is only a starting value: rebuild gives both banner labels the colour of the
    // current difference.
    m_bannerLeft = settleLabel(QString(), 12, 400, auditlook::blue, m_banner);
    m_bannerLeft->setWordWrap(true);
    m_bannerRight = settleLabel(QString(), 13, 600, auditlook::blue, m_banner);
    bannerRow->addWidget(m_bannerLeft, 1);
    bannerRow->addWidget(m_bannerRight);
    // Its place is kept while hidden: the sheet is sized once, when it opens.
    QSizePolicy keep = m_banner->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_banner->setSizePolicy(keep);
    m_banner->setMinimumHeight(44);
    column->addWidget(m_banner);

    auto *noteRow = new QHBoxLayout();
    noteRow->setSpacing(0);
    noteRow->addWidget(settleLabel(QStringLiteral("Note "), 13, 600, auditlook::text, this));
    noteRow->addWidget(settleLabel(QStringLiteral("(Optional)"), 11, 400, auditlook::grey, this));
    noteRow->addStretch(1);
    column->addLayout(noteRow);
    FieldBehaviour note;
    note.type = KeyboardType::Multiline;
    note.textInputAction = TextInputAction::Newline;
    auto *noteField = settleField(m_note, QStringLiteral("Write Here"), 3, note, this);
    noteField->setObjectName(QStringLiteral("SettleNoteField"));
    noteField->setMinimumHeight(96);
    column->addWidget(noteField);

    m_submitButton = new QPushButton(QStringLiteral("Settle Stock Now"), this);
    m_submitButton->setObjectName(QStringLiteral("SettleSubmit"));
    m_submitButton->setMinimumHeight(46);
    m_submitButton->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(m_submitButton, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border: none; "
                   "border-radius: 10px; font-size: 15px; font-weight: 600; }")
            .arg(auditlook::css(auditlook::blue()));
    });
    connect(m_submitButton, &QPushButton::clicked, this, &SettleSheet::_submit);
    column->addWidget(m_submitButton);
    column->addStretch(1);

    // The banner follows every change of the count, typed or set.
    connect(m_actual, &TextEditingController::changed, this, &SettleSheet::rebuild);
    // Brings in products and reasons that arrive while the sheet is open, as well as the loading
    // flags.
    connect(m_state, &AddBusinesProvider::changed, this, &SettleSheet::rebuild);
    // The banner keeps its own colour over the labels' theme ink.
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    // Has to come after all the widgets are made, since rebuild writes to the labels, both
    // dropdowns and the banner without checking them.
    rebuild();
    runAfterFirstFrame(this, [this] {
        // Reasons already in the provider are used again without a new load. If they have yet to
        // arrive, the call below finds none and the rebuild on the provider's change picks the
        // first one instead.
        if (m_state->auditReasons().isEmpty()) {
            m_state->loadAllAuditReasons(this);
        }
        _applyDefaultReason();
    });
}

SettleSheet::~SettleSheet() = default;

// The typed count stays, so the banner is worked out again against the new product's portal stock.
void SettleSheet::chooseProduct(const StockRow &row) {
    m_chosen = row;
    rebuild();
}

void SettleSheet::chooseReason(const StockAuditReasonDatum &reason) {
    m_reason = reason;
    rebuild();
}

// Fills a gap only: a reason that is already chosen is never replaced.
void SettleSheet::_applyDefaultReason() {
    if (!m_reason && !m_state->auditReasons().isEmpty()) {
        m_reason = m_state->auditReasons().first();
        rebuild();
    }
}

QString SettleSheet::portalText() const {
    return m_portal->text();
}

QString SettleSheet::bannerLeft() const {
    // isHidden tells whether the banner itself was hidden, so the answer is right even before the
    // sheet is on screen, where isVisible would be false. The labels keep their last text while
    // hidden, hence the empty string.
    return m_banner->isHidden() ? QString() : m_bannerLeft->text();
}

QString SettleSheet::bannerRight() const {
    return m_banner->isHidden() ? QString() : m_bannerRight->text();
}

// rebuild runs on every keystroke, and filtering a long stock list each time would be slow. The
// key gathers the list's size, its request number, the loading flag and the chosen row, and an
// equal key ends the call early. Anything else the params come to depend on has to join the key,
// or the field will show old data.
void SettleSheet::rebuildProductField() {
    const ProductKey key{m_state->stockList().size(), m_state->stockListRequestSeq(),
                         m_state->stockListLoading(), m_chosen.get()};
    if (key == m_productKey) {
        return;
    }
    m_productKey = key;
    AllDropdownTriggerParams<StockRow> params;
    params.items = StockAudit::_auditableProducts(m_state->stockList(), QString());
    params.itemLabel = [](const StockRow &row) { return StockAudit::_productTitle(*row); };
    params.subtitleBuilder = [](const StockRow &row) {
        const QString sku = row->sku.value_or(QString());
        // The dot belongs to the SKU: a row without one shows just its stock, with no separator in
        // front.
        return (sku.isEmpty() ? QString() : sku + QStringLiteral(" \u2022 ")) +
               QStringLiteral("Stock: ") + StockAudit::_fmtQty(StockAudit::_portalQty(*row));
    };
    if (m_chosen) {
        params.selectedItem = m_chosen;
    }
    params.title = QStringLiteral("Select Product");
    params.hint = QStringLiteral("Select");
    params.searchHint = QStringLiteral("Search Product or SKU...");
    // Counts as loading only while there is nothing to show, so a reload leaves the present items
    // open to choice.
    params.isLoading = m_state->stockListLoading() && params.items.isEmpty();
    // The dropdown keeps the callback, so it holds a guarded pointer that turns null if the sheet
    // goes first.
    const QPointer<SettleSheet> self(this);
    params.onSelected = [self](const StockRow &row) {
        if (self) {
            self->chooseProduct(row);
        }
    };
    m_productField->setParams(std::move(params));
}

void SettleSheet::rebuild() {
    // Reasons that arrive after the sheet opened still preselect the first one.
    if (!m_reason && !m_state->auditReasons().isEmpty()) {
        // Done before the reason params are put together, because they take m_reason as their
        // selected item.
        m_reason = m_state->auditReasons().first();
    }
    rebuildProductField();

    if (m_chosen) {
        // trimmed removes the space left at the end when the product has no unit: "12 " becomes
        // "12".
        m_portal->setText((StockAudit::_fmtQty(StockAudit::_portalQty(*m_chosen)) +
                           QLatin1Char(' ') + m_chosen->unit_type.value_or(QString()))
                              .trimmed());
    } else {
        m_portal->setText(QStringLiteral("-"));
    }

    // Unlike the product field these params are set on every rebuild, without a key.
    AllDropdownTriggerParams<StockAuditReasonDatum> reasons;
    reasons.items = m_state->auditReasons();
    reasons.itemLabel = [](const StockAuditReasonDatum &reason) {
        return reason.adjustment_reason.value_or(QString());
    };
    reasons.selectedItem = m_reason;
    reasons.title = QStringLiteral("Adjustment Reason");
    reasons.hint = QStringLiteral("Select reason");
    reasons.searchHint = QStringLiteral("Search reason...");
    reasons.isLoading = m_state->auditReasonsLoading() && reasons.items.isEmpty();
    const QPointer<SettleSheet> self(this);
    reasons.onSelected = [self](const StockAuditReasonDatum &reason) {
        if (self) {
            self->chooseReason(reason);
        }
    };
    m_reasonField->setParams(std::move(reasons));

    // A field that does not parse as a number gives no value, and the banner then hides instead of
    // comparing with zero.
    const std::optional<Decimal> actual = Decimal::parse(m_actual->text().trimmed());
    if (m_chosen && actual) {
        const Banner banner = bannerFor(*actual - StockAudit::_portalQty(*m_chosen));
        // A 6 percent wash of the banner's colour. It is written as HexArgb because css would drop
        // the alpha: the blue becomes "#0f336fbf", while the border uses the full colour.
        QColor tint = banner.colour;
        tint.setAlphaF(0.06);
        m_banner->setStyleSheet(
            QStringLiteral("#SettleBanner { background: %1; border: 1px solid %2; border-radius: "
                           "10px; }")
                .arg(tint.name(QColor::HexArgb), auditlook::css(banner.colour)));
        const QString colour = QStringLiteral("color: %1; background: transparent;")
                                   .arg(auditlook::css(banner.colour));
        // Replaces the style the labels were made with, so it is set on each rebuild and again
        // after a theme switch.
        m_bannerLeft->setStyleSheet(colour);
        m_bannerRight->setStyleSheet(colour);
        m_bannerLeft->setText(banner.left);
        m_bannerRight->setText(banner.right);
        m_banner->show();
    } else {
        m_banner->hide();
    }
}

// Checks product, count and reason in that order and reports only the first that fails. While a
// request is running further presses do nothing.
void SettleSheet::_submit() {
    if (m_submitting) {
        return;
    }
    // The stock id goes first and the product id stands in when it is missing. A product with
    // neither gets the same message as no product at all.
    const std::optional<qint64> id =
        m_chosen ? (m_chosen->stock_id ? m_chosen->stock_id : m_chosen->productId) : std::nullopt;
    if (!id) {
        Util::showSnackBar(this, QStringLiteral("Please select a product"));
        return;
    }
    const std::optional<Decimal> actual = Decimal::parse(m_actual->text().trimmed());
    // Zero is a valid count, for a shelf that is empty; only text that is no number and negative
    // values are turned away.
    if (!actual || actual->isNegative()) {
        Util::showSnackBar(this, QStringLiteral("Please enter a valid actual stock"));
        return;
    }
    if (!m_reason || !m_reason->id) {
        Util::showSnackBar(this, QStringLiteral("Please select an adjustment reason"));
        return;
    }
    // Set only after all the checks have passed, or a refused press would block the button for
    // good.
    m_submitting = true;
    const QPointer<SettleSheet> self(this);
    // The count goes out as the text of _fmtQty, the same form the banner shows. The sheet may be
    // closed before the answer comes, so the completion tests the guarded pointer before touching
    // any member.
    m_state->settleStockAudit(StockAudit::_fmtQty(*actual), this, m_note->text().trimmed(),
                              *m_reason->id, *id, Completion<bool>(this, [self](bool settled) {
                                  if (!self) {
                                      return;
                                  }
                                  // Cleared on failure as well, so the sheet stays open with its
                                  // input and can be sent again.
                                  self->m_submitting = false;
                                  if (settled) {
                                      if (NavRoute *route = NavRoute::of(self)) {
                                          // The true tells whoever opened the route that the stock
                                          // was settled.
                                          route->close(true);
                                      }
                                  }
                              }));
}

void SettleSheet::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The colour is asked for at each paint, so the background follows the theme without a style
    // sheet of its own.
    painter.fillRect(rect(), auditlook::card());
}

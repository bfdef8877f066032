/*
 * Holds a text field that offers matching records in a floating panel, and a separate plain
 * dropdown. In the field, typing, focus changes and new records all lead to refreshOffer(), which
 * filters the records into m_offered and has showPanel() open, refill or close the panel. A click
 * or a submit ends in choose(), which writes the record's text back and closes the offer.
 * m_offered holds positions in the record lists, while m_highlight is a position within m_offered.
 */
#include "components/DropdownTextfield.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "components/FieldEditor.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/TextEditingController.h"
#include "components/WindowOverlay.h"
#include "core/container/AppGlobals.h"
#include "core/text/TextHelpers.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"

// Prepares what a row shows. A name "anna" with id "42" gives the initial A and the colour for 42.
// With neither name nor id, the initial comes from the label and the colour is not set here.
OfferedRow offeredRowOf(const std::optional<QString> &name, const std::optional<QString> &id,
                        const QString &label) {
    OfferedRow row;
    row.label = label;
    if (!name && !id) {
        row.initial = label.isEmpty() ? QStringLiteral("?") : label.left(1).toUpper();
        return row;
    }
    const QString n = name.value_or(QString());
    row.initial = n.isEmpty() ? QStringLiteral("?") : n.left(1).toUpper();
    bool ok = false;
    // A missing id counts as 0 and still gets a colour; an id that is not a number leaves the
    // colour alone.
    const qint64 number = id.value_or(QStringLiteral("0")).toLongLong(&ok);
    if (ok) {
        row.color = UserColorExtension::userColor(number);
    }
    return row;
}

// Holds the rows on offer for the list view, plus the highlighted position, which the delegate
// reads when painting.
class OfferedRowsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The reset makes the view drop what it knew of the old rows. It leaves highlight alone, so
    // the caller sets that as well.
    void setRows(QList<OfferedRow> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override {
        // A flat list: only the invisible root has rows.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        return role == Qt::DisplayRole ? m_rows.value(index.row()).label : QVariant();
    }
    // The position must be in range, as at() does not allow any other.
    const OfferedRow &row(int i) const { return m_rows.at(i); }
    // A plain field that sends no signal, so a change shows only after the view repaints.
    int highlight = 0;

private:
    QList<OfferedRow> m_rows;
};

namespace {

// Disc with the initial, the row text, and the dotted divider under every row.
class OfferedRowDelegate final : public QStyledItemDelegate {
public:
    OfferedRowDelegate(OfferedRowsModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        // The disc of 36 with 12 above and below, plus 2 for the divider, makes 62. showPanel()
        // counts on the same 62 for the panel's height.
        return {option.rect.width(), 36 + 24 + 2};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const OfferedRow &row = m_model->row(index.row());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        if (index.row() == m_model->highlight) {
            p->fillRect(r, QColor(0, 0, 0, 12));
        }
        const QRectF disc(r.left() + 16, r.top() + 12, 36, 36);
        p->setPen(Qt::NoPen);
        // A row without a colour of its own gets the primary colour.
        p->setBrush(HexColor(row.color.isEmpty() ? appPrimaryColor : row.color));
        p->drawEllipse(disc);
        p->setPen(Qt::white);
        p->setFont(AppFonts::font(QStringLiteral("Manrope"), 13));
        p->drawText(disc, Qt::AlignCenter, row.initial);
        p->setPen(HexColor(QStringLiteral("#858597")));
        p->setFont(AppFonts::font(QStringLiteral("Manrope"), 12, 500));
        // Leaves 12 after the disc and 16 at the right. In a row 300 wide starting at 0, the text
        // begins at 64 and is 219 wide; its height of 60 stays clear of the divider.
        const QRect text(int(disc.right()) + 12, r.top(), r.right() - int(disc.right()) - 28, 60);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(row.label, Qt::ElideRight, text.width()));
        QPen dash(HexColor(appPrimaryColor), 1.5);
        p->setPen(dash);
        const qreal y = r.bottom() - 0.5;
        // Dashes of 5 with gaps of 3, the last one cut at the row's edge.
        for (qreal x = r.left(); x < r.right(); x += 8) {
            p->drawLine(QPointF(x, y), QPointF(qMin(x + 5, qreal(r.right())), y));
        }
        p->restore();
    }

private:
    OfferedRowsModel *m_model;
};

// The panel's white box with its outline.
class OfferPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(HexColor(appPrimaryColor), 1.2));
        p.setBrush(Qt::white);
        // Inset by half the pen's width so the outline is not clipped at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 8, 8);
    }
};

}  // namespace

// Builds the column of heading, field and error line, and wires the field's events to this class.
// The handlers capture this and read its state when they run.
DropdownTextfieldBase::DropdownTextfieldBase(DropdownTextfieldSetup setup, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)) {
    setObjectName(QStringLiteral("DropdownTextfield"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString accent = appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141B");
    auto *heading = new Regular(m_setup.heading, 14, {.color = accent, .start = true}, this);
    heading->followThemeColor(
        [] { return appIsDark ? QColor(Qt::white) : QColor(0x0B, 0x14, 0x1B); });
    column->addWidget(heading);
    FieldLook look;
    look.enabled = {FieldBorderStyle::Kind::Outline, HexColor(QStringLiteral("#BDBDBD")), 1, 6};
    look.focused = look.enabled;
    look.disabled = look.enabled;
    look.error = {FieldBorderStyle::Kind::Outline, Qt::red, 1, 6};
    look.focusedError = look.error;
    look.textFont = AppFonts::font(QStringLiteral("Manrope"), 12, 500);
    look.textColor = appIsDark ? QColor(Qt::white) : QColor(Qt::black);
    look.hint = m_setup.hint;
    look.hintFont = AppFonts::font(QStringLiteral("Manrope"), 12);
    look.hintColor = HexColor(accent);
    look.fixedHeight = 48;
    look.padding = QMargins(12, 8, 8, 8);
    FieldBehaviour behaviour;
    behaviour.onChanged = [this](const QString &text) { onTyped(text); };
    behaviour.inputFormatters = m_setup.inputFormatters;
    behaviour.type = KeyboardType::Number;
    behaviour.textInputAction = TextInputAction::Next;
    behaviour.suffixIcon = m_setup.suffix;
    behaviour.suffixIconMinimum = QSize(30, 30);
    // The outline follows our own message; the line under it is ours too.
    behaviour.validator = [this](const QString &) -> std::optional<QString> {
        return m_error ? std::optional<QString>(QString()) : std::nullopt;
    };
    // runValidator() triggers the field's check itself, once m_error is up to date.
    behaviour.validateOnInteraction = false;
    auto *box = new QWidget(this);
    // Room for the field's 48 plus the margins of 4 above and below.
    box->setFixedHeight(56);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 4, 0, 4);
    m_field = new FormTextField(m_setup.controller, look, std::move(behaviour), box);
    boxLayout->addWidget(m_field);
    column->addWidget(box);
    m_errorLine =
        new Regular(QString(), 11, {.color = QStringLiteral("#FF0000"), .start = true}, this);
    m_errorLine->setContentsMargins(12, 4, 0, 0);
    m_errorLine->setMinimumHeight(18);
    m_errorLine->hide();
    column->addWidget(m_errorLine);
    // Lets eventFilter() see the arrow keys before the editor does.
    m_field->editor()->installEventFilter(this);
    connect(m_field, &FormTextField::focusChanged, this, [this] { refreshOffer(); });
    // Submitting picks the highlighted record when there is an offer; otherwise the typed text
    // stays as it is and is only validated.
    connect(m_field, &FormTextField::submitted, this, [this](const QString &text) {
        runValidator(text);
        if (!m_offered.isEmpty()) {
            choose(m_offered.value(m_highlight, m_offered.first()));
        }
    });
}

// An open offer is closed along with the field it belongs to.
DropdownTextfieldBase::~DropdownTextfieldBase() {
    if (m_overlay) {
        m_overlay->close();
    }
}

bool DropdownTextfieldBase::errorLineShown() const {
    return !m_errorLine->isHidden();
}

bool DropdownTextfieldBase::panelShown() const {
    // An overlay on its way out does not count, so a refresh during closing builds a new one.
    return m_overlay && !m_overlay->isClosing();
}

// The lists are matched by position: entry i of searchTexts finds row i, and selectedText(i) gives
// the text to fill in. There must be a row for each search text, because showPanel() looks rows up
// without a range check.
void DropdownTextfieldBase::setRecords(QStringList searchTexts, QList<OfferedRow> rows,
                                       std::function<std::optional<QString>(int)> selectedText) {
    m_search.clear();
    for (const QString &s : searchTexts) {
        // Lowered once here, so each keystroke only has to lower the query.
        m_search << s.toLower();
    }
    m_rowsData = std::move(rows);
    m_selectedText = std::move(selectedText);
    // Filters again with the text already in the field, so records that arrive after typing are
    // offered straight away.
    refreshOffer();
}

// The caller hears of the new text before it is validated and before the offer is refreshed.
void DropdownTextfieldBase::onTyped(const QString &text) {
    if (m_setup.onChanged) {
        m_setup.onChanged(text);
    }
    runValidator(text);
    refreshOffer();
}

// Shows the message for text, or clears it when the validator returns none or there is no
// validator. An unchanged message returns early, which leaves the error line and the field as they
// are.
void DropdownTextfieldBase::runValidator(const QString &text) {
    const std::optional<QString> message =
        m_setup.validator ? m_setup.validator(text) : std::nullopt;
    if (message == m_error) {
        return;
    }
    // Must come before m_field->validate(), whose validator reads m_error to decide on the
    // outline.
    m_error = message;
    auto *column = static_cast<QVBoxLayout *>(layout());
    delete m_errorLine;
    m_errorLine = new Regular(m_error.value_or(QString()), 11,
                              {.color = QStringLiteral("#FF0000"), .start = true}, this);
    m_errorLine->setContentsMargins(12, 4, 0, 0);
    m_errorLine->setMinimumHeight(18);
    m_errorLine->setVisible(m_error.has_value());
    // The new line goes to the end of the column, where the old one was.
    column->addWidget(m_errorLine);
    m_field->validate();
}

// Checks the current text even if the user never typed, and shows any message it finds.
bool DropdownTextfieldBase::validate() {
    runValidator(m_field->text());
    return !m_error.has_value();
}

// Collects the records whose search text contains the query anywhere, ignoring case and outer
// spaces, in record order. With "anna 0501" and "ben 0602", typing 050 offers only record 0. Empty
// text offers nothing rather than everything.
void DropdownTextfieldBase::refreshOffer() {
    const QString q = m_field->text().trimmed().toLower();
    m_offered.clear();
    if (!q.isEmpty()) {
        for (int i = 0; i < m_search.size(); ++i) {
            if (m_search.at(i).contains(q)) {
                m_offered << i;
            }
        }
    }
    // The matches may be different ones now, so the highlight returns to the first.
    m_highlight = 0;
    // Without focus the matches are kept but the panel stays closed.
    showPanel(m_field->hasFocusInside() && !m_offered.isEmpty());
}

void DropdownTextfieldBase::showPanel(bool show) {
    if (!show) {
        // Closing may move the focus back to the field, which opens a new panel from
        // inside close(): forget this one first so the new one is not forgotten.
        WindowOverlay *closing = m_overlay.data();
        m_overlay = nullptr;
        // The list and its model are children of the panel, so these pointers are dropped along
        // with the overlay.
        m_rows = nullptr;
        m_model = nullptr;
        if (closing) {
            closing->close();
        }
        return;
    }
    // A panel that is already open is kept while the user types; only its rows, highlight and
    // place are updated below.
    if (!panelShown()) {
        m_overlay = new WindowOverlay(this, false);
        auto *panel = new OfferPanel();
        // A press on a row would hand the focus to the layer and close the panel under
        // the click; the field keeps it.
        panel->setFocusProxy(m_field->editor());
        auto *shadow = new QGraphicsDropShadowEffect(panel);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 60));
        panel->setGraphicsEffect(shadow);
        auto *inner = new QVBoxLayout(panel);
        inner->setContentsMargins(2, 2, 2, 2);
        m_model = new OfferedRowsModel(panel);
        m_rows = new QListView(panel);
        m_rows->setModel(m_model);
        m_rows->setItemDelegate(new OfferedRowDelegate(m_model, m_rows));
        m_rows->setFrameShape(QFrame::NoFrame);
        m_rows->setFocusPolicy(Qt::NoFocus);
        m_rows->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        // The clicked row is a position in the offer, so it is turned into a record position
        // first. A row no longer on offer becomes -1, which choose() ignores.
        connect(m_rows, &QListView::clicked, this,
                [this](const QModelIndex &index) { choose(m_offered.value(index.row(), -1)); });
        inner->addWidget(m_rows);
        m_overlay->setPanel(panel);
    }
    QList<OfferedRow> rows;
    for (int i : m_offered) {
        rows << m_rowsData.at(i);
    }
    m_model->setRows(rows);
    m_model->highlight = m_highlight;
    const QRect field = WindowOverlay::rectInWindow(m_field);
    const int w = qMin(field.width(), int(window()->width() * 0.95));
    // Each row takes 62 and the panel's margins 4: three rows give 190, while five would need 314
    // and are limited to 280.
    const int h = qMin(280, int(rows.size()) * 62 + 4);
    // QRect::bottom() is the field's last pixel row, so adding 1 puts the panel directly below it.
    m_overlay->placePanel(QRect(field.left(), field.bottom() + 1, w, h));
}

// Takes a position in the full record lists, not in the offer. It fills the field, tells the
// caller and validates the new text before it closes the panel.
void DropdownTextfieldBase::choose(int index) {
    if (index < 0 || index >= m_rowsData.size()) {
        return;
    }
    // With no text for the record, the field is emptied.
    const QString t = m_selectedText ? m_selectedText(index).value_or(QString()) : QString();
    if (m_setup.controller) {
        // Puts the cursor after the last character.
        m_setup.controller->setValue(TextEditingValue::withCursor(t, int(t.size())));
    }
    if (m_setup.onChanged) {
        m_setup.onChanged(t);
    }
    runValidator(t);
    // The choice is made: the offer closes until the user types again.
    m_offered.clear();
    m_highlight = 0;
    showPanel(false);
}

bool DropdownTextfieldBase::eventFilter(QObject *watched, QEvent *event) {
    // Arrow keys are taken over only while the panel is open; otherwise they keep their normal
    // effect in the editor.
    if (watched == m_field->editor() && event->type() == QEvent::KeyPress && panelShown() &&
        m_rows != nullptr) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int n = int(m_offered.size());
            // Wraps at both ends: with three rows, Up from 0 gives (0 + 2) % 3 = 2 and Down from 2
            // gives 0. Adding n - 1 instead of subtracting 1 avoids a negative result, and qMax
            // prevents a division by zero.
            m_highlight = (m_highlight + (key == Qt::Key_Down ? 1 : n - 1)) % qMax(1, n);
            // Both copies must agree: submitting reads m_highlight, painting reads the model's.
            m_model->highlight = m_highlight;
            m_rows->viewport()->update();
            // Consumes the key so the editor does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Wraps a combo box in a drawn frame with its own arrow icon, and reports picks to the caller.
CustomDropdown::CustomDropdown(std::optional<QString> value, const QStringList &items,
                               std::function<void(const QString &)> onChanged, const QString &hint,
                               QWidget *parent)
    : QWidget(parent),
      m_value(std::move(value)),
      m_items(items),
      m_onChanged(std::move(onChanged)),
      m_hint(hint),
      m_combo(new QComboBox(this)) {
    setObjectName(QStringLiteral("CustomDropdown"));
    setFixedHeight(50);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    m_combo->setFont(AppFonts::font(QStringLiteral("Manrope"), 12, 700));
    m_combo->addItems(items);
    m_combo->setPlaceholderText(hint);
    // No value, or one that is not among the items, gives -1, and the combo shows the hint.
    m_combo->setCurrentIndex(m_value ? int(items.indexOf(*m_value)) : -1);
    // Removes the combo's own border and arrow, since paintEvent() and the chevron replace them.
    m_combo->setStyleSheet(QStringLiteral(
        "QComboBox { border: none; background: white; color: #858597; padding-right: 24px; }"
        "QComboBox::drop-down { border: none; width: 0px; }"
        "QComboBox::down-arrow { image: none; width: 0px; }"
        "QComboBox QAbstractItemView { background: white; color: #858597; }"));
    QPalette p = m_combo->palette();
    p.setColor(QPalette::PlaceholderText, HexColor(QStringLiteral("B8B8B8")));
    m_combo->setPalette(p);
    // activated comes only from the user's pick, so setting the index in code does not call the
    // caller back.
    connect(m_combo, &QComboBox::activated, this, [this](int index) { choose(index); });
    layout->addWidget(m_combo);
    auto *chevron = new MaterialIcon(QStringLiteral("keyboard_arrow_down"), 24,
                                     HexColor(QStringLiteral("#BDBDBD")), this);
    // Only a starting place; resizeEvent() moves it to the right edge.
    chevron->move(0, 13);
    m_chevron = chevron;
}

QString CustomDropdown::shownText() const {
    return m_value.value_or(m_hint);
}

// Reports the item but leaves m_value as it was, so shownText() does not follow the pick by
// itself.
void CustomDropdown::choose(int index) {
    if (index >= 0 && index < m_items.size() && m_onChanged) {
        m_onChanged(m_items.at(index));
    }
}

void CustomDropdown::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Keeps the chevron 8 from the right edge and centred vertically. At 200 by 50, a chevron of
    // 24 lands at (168, 13).
    m_chevron->move(width() - 8 - m_chevron->width(), (height() - m_chevron->height()) / 2);
    // Keeps it above the combo, whose white background would cover it.
    m_chevron->raise();
}

void CustomDropdown::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colorWithOpacity(QStringLiteral("#BDBDBD"), 0.6), 1));
    p.setBrush(Qt::white);
    // The half pixel inset centres the thin outline on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

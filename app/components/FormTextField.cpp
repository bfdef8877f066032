/*
 * Builds a text field from a FieldEditor and hand-painted parts: the fill, border and label are
 * drawn in paintEvent, while the editor, icons and error message are child widgets. Typed text
 * runs through onEdited and the formatters to the controller; a value set on the controller comes
 * back through fromController and applyValue. The m_applying flag keeps these two paths from
 * answering each other, and m_last holds the value that formatters compare the next edit with.
 * Focus, error state and line count decide which border is drawn, where the label stands and how
 * tall the widget makes itself.
 */
#include "components/FormTextField.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>

#include "components/BoxShape.h"
#include "components/FieldEditor.h"
#include "components/PrimaryAction.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "core/i18n/TranslateX.h"

namespace {

// Size of the floated label relative to the resting one: a 16 pixel label font floats at 12.
constexpr qreal kFloatScale = 0.75;
// Pixels between the bottom of the box and the error message; they count towards the widget's
// height only while a message shows.
constexpr int kErrorGap = 4;

// Text, Name and Multiline give no hint. The switch has no default, so a compiler can warn when a
// new KeyboardType is left out.
Qt::InputMethodHints hintsOf(KeyboardType type) {
    switch (type) {
        case KeyboardType::Number:
            return Qt::ImhDigitsOnly;
        case KeyboardType::Decimal:
            return Qt::ImhFormattedNumbersOnly;
        case KeyboardType::Phone:
            return Qt::ImhDialableCharactersOnly;
        case KeyboardType::Date:
            return Qt::ImhDate;
        case KeyboardType::Url:
            return Qt::ImhUrlCharactersOnly;
        case KeyboardType::Text:
        case KeyboardType::Name:
        case KeyboardType::Multiline:
            break;
    }
    return Qt::ImhNone;
}

// The holder keeps the minimum size and centres the icon in it, so a small icon still takes its
// full slot. Adding both to layouts hands their ownership to the box.
void placeIcon(QHBoxLayout *row, QWidget *icon, QSize minimum) {
    if (icon == nullptr) {
        return;
    }
    auto *holder = new QWidget();
    // A default QSize is -1 by -1, which is no valid minimum; expandedTo raises it to 0 by 0, and
    // a given 48 by 20 stays as it is.
    holder->setMinimumSize(minimum.expandedTo(QSize(0, 0)));
    auto *inner = new QHBoxLayout(holder);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(holder, 0, Qt::AlignVCenter);
}

}  // namespace

// Reads m_look and m_behaviour from here on, since the arguments have been moved from. The parts
// are built before any signal is connected, and the first geometry pass comes last because it
// needs the editor, the row and the error label.
FormTextField::FormTextField(TextEditingController *controller, FieldLook look,
                             FieldBehaviour behaviour, QWidget *parent)
    : QWidget(parent),
      m_controller(controller),
      m_look(std::move(look)),
      m_behaviour(std::move(behaviour)),
      m_box(new QWidget(this)),
      m_row(new QHBoxLayout(m_box)) {
    setObjectName(QStringLiteral("FormTextField"));
    // Exactly one line makes a one-line editor. No maxLines at all means a field without an upper
    // limit, so it counts as multi-line.
    const bool singleLine = m_look.maxLines.has_value() && *m_look.maxLines == 1;
    m_editor = new FieldEditor(singleLine, m_box);
    m_editor->setObjectName(QStringLiteral("FieldEditor"));
    m_editor->setFont(m_look.textFont);
    applyEditorColours();
    m_editor->setReadOnly(m_behaviour.readOnly);
    // Must follow setReadOnly, which resets the interaction flags to selection by mouse. Adding
    // keyboard selection brings the caret back to a field that can't be edited.
    if (m_behaviour.readOnly && m_behaviour.showCursor.value_or(false)) {
        m_editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    // Holds only for an explicit false; an unset optional does not equal false and leaves the
    // cursor at its usual width.
    if (m_behaviour.showCursor == false) {
        m_editor->setCursorWidth(0);
    }
    m_editor->setInputMethodHints(hintsOf(m_behaviour.type));
    m_editor->setEnabled(m_behaviour.enabled);
    // Two filters are needed: focus events arrive at the editor itself, while mouse presses go to
    // the viewport of its scroll area.
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
    QTextOption option = m_editor->document()->defaultTextOption();
    option.setAlignment(m_look.textAlignment);
    m_editor->document()->setDefaultTextOption(option);

    // The row carries only the side padding. Top and bottom padding are part of the height in
    // boxRect, and the centred editor leaves that space free around itself.
    m_row->setContentsMargins(m_look.padding.left(), 0, m_look.padding.right(), 0);
    m_row->setSpacing(0);
    placeIcon(m_row, m_behaviour.prefixIcon, m_behaviour.prefixIconMinimum);
    if (m_behaviour.prefix) {
        m_row->addWidget(m_behaviour.prefix, 0, Qt::AlignVCenter);
    }
    m_row->addWidget(m_editor, 1, Qt::AlignVCenter);
    if (m_behaviour.suffix) {
        m_row->addWidget(m_behaviour.suffix, 0, Qt::AlignVCenter);
    }
    placeIcon(m_row, m_behaviour.suffixIcon, m_behaviour.suffixIconMinimum);

    // Hidden but present from the start, because updateGeometryOfParts reads the label without a
    // null check.
    TextStyle error;
    error.font = m_look.errorFont;
    error.color = m_look.errorColor;
    error.alignment = Qt::AlignLeft;
    error.lines = 1;
    m_errorLabel = new TextElement(QString(), error, this);
    m_errorLabel->hide();

    if (m_controller) {
        // Done before textChanged is connected, so the initial text does not count as an edit: no
        // formatter or callback runs and the field is not validated yet.
        applyValue(m_controller->value());
        connect(m_controller, &TextEditingController::changed, this,
                &FormTextField::fromController);
    }
    connect(m_editor, &QPlainTextEdit::textChanged, this, &FormTextField::onEdited);
    connect(m_editor, &FieldEditor::actionKey, this, [this] {
        if (m_behaviour.textInputAction == TextInputAction::Next) {
            // The next part that takes the keyboard, as Tab would reach it: the chain also
            // holds labels and frames that take no focus.
            QWidget *next = m_editor->nextInFocusChain();
            // Going once round the chain ends at the editor again, so with no other candidate the
            // loop stops and the focus stays here.
            while (next != m_editor && (!(next->focusPolicy() & Qt::TabFocus) ||
                                        !next->isEnabled() || !next->isVisibleTo(window()))) {
                next = next->nextInFocusChain();
            }
            next->setFocus(Qt::TabFocusReason);
        }
        // A field whose screen answers Enter itself keeps it; else Enter is the form's.
        const bool answered = isSignalConnected(QMetaMethod::fromSignal(&FormTextField::submitted));
        // A slot of submitted may close the page and delete this field, so the guard is checked
        // before any member is read again.
        const QPointer<FormTextField> self(this);
        Q_EMIT submitted(text());
        if (self && !answered && m_behaviour.textInputAction != TextInputAction::Next) {
            PrimaryAction::activateFrom(this);
        }
    });
    // Added, removed or rewrapped lines change the document's size; the box is then measured again
    // so that a multi-line field follows its text.
    connect(m_editor->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
                updateGeometry();
                updateGeometryOfParts();
            });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateHint();
    updateGeometryOfParts();
    if (m_behaviour.autofocus) {
        m_editor->setFocus();
    }
}

void FormTextField::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Focus given while the field was still being built went to a window it has left;
    // the first keys typed after it appears must land here.
    if (m_behaviour.autofocus && !m_autofocused) {
        // Set once and never cleared, so showing the field again later does not pull the focus
        // back to it.
        m_autofocused = true;
        m_editor->setFocus(Qt::OtherFocusReason);
    }
}

void FormTextField::applyEditorColours() {
    QPalette p = m_editor->palette();
    p.setColor(QPalette::Text, m_look.textColor);
    p.setColor(QPalette::PlaceholderText, m_look.hintColor);
    // The editor's own background must be clear, or it would cover the fill that paintEvent draws
    // beneath it.
    p.setColor(QPalette::Base, Qt::transparent);
    // A field that takes no typing still shows its text in its own colours.
    p.setColor(QPalette::Disabled, QPalette::Text, m_look.textColor);
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, m_look.hintColor);
    m_editor->setPalette(p);
    m_editor->setTextColor(m_look.textColor);
}

// Takes only colours from look; border kinds, widths, radii, fonts, texts and sizes stay as built,
// so no new layout is needed. The fill, borders and label take effect through the repaint at the
// end, whereas the editor and the error label keep their own colours and are set one by one.
void FormTextField::setColours(const FieldLook &look) {
    m_look.enabled.color = look.enabled.color;
    m_look.focused.color = look.focused.color;
    m_look.disabled.color = look.disabled.color;
    m_look.error.color = look.error.color;
    m_look.focusedError.color = look.focusedError.color;
    m_look.fill = look.fill;
    m_look.textColor = look.textColor;
    m_look.hintColor = look.hintColor;
    m_look.labelColor = look.labelColor;
    m_look.errorColor = look.errorColor;
    applyEditorColours();
    TextStyle error;
    error.font = m_look.errorFont;
    error.color = m_look.errorColor;
    error.alignment = Qt::AlignLeft;
    error.lines = 1;
    m_errorLabel->setStyle(error);
    update();
}

FormTextField::~FormTextField() {
    // The application-wide filter is in place only while a focused field watches for presses
    // outside it.
    if (m_watchingOutside) {
        qApp->removeEventFilter(this);
    }
}

QString FormTextField::text() const {
    return m_editor->toPlainText();
}

// A 14 pixel label gives 10.5, rounded to 11. The label font has to be sized in pixels:
// pixelSize() is -1 for a font sized in points, and the result would end at the lower limit of 1.
QFont FormTextField::floatedLabelFont() const {
    QFont f = m_look.labelFont;
    f.setPixelSize(qMax(1, qRound(m_look.labelFont.pixelSize() * kFloatScale)));
    return f;
}

// The label moves up when it is told to stay there, when the editor has the focus or when there is
// text; otherwise it rests in the place of the hint.
bool FormTextField::labelFloats() const {
    return !m_look.label.isEmpty() &&
           (m_look.labelAlwaysFloats || m_focused || !m_editor->toPlainText().isEmpty());
}

// Space kept above the box. It depends on the enabled border's kind and not on the current state,
// so the box does not jump when focus or an error changes the border. A floated font 15 high
// reserves 8 pixels.
int FormTextField::labelReserve() const {
    if (m_look.label.isEmpty() || m_look.enabled.kind != FieldBorderStyle::Kind::Outline) {
        return 0;
    }
    // The floated label straddles the top border: half of it stands above the box.
    return int(std::ceil(QFontMetricsF(floatedLabelFont()).height() / 2));
}

// Height for the lines shown, with 2 spare pixels. The upper limit is applied last, so it wins
// over minLines. At a line spacing of 19, five lines with maxLines 3 give 57 + 2 = 59.
int FormTextField::editorHeight() const {
    const qreal line = QFontMetricsF(m_look.textFont).lineSpacing();
    int lines = m_editor->lineCount();
    lines = qMax(lines, m_look.minLines);
    if (m_look.maxLines) {
        lines = qMin(lines, qMax(1, *m_look.maxLines));
    }
    return int(std::ceil(line * lines)) + 2;
}

// A fixed height wins over the text. Without one, an editor height of 59 and a padding of 14 above
// and below give a box of 87. The box starts below the space kept for the floated label.
QRect FormTextField::boxRect() const {
    const int h = m_look.fixedHeight
                      ? *m_look.fixedHeight
                      : m_look.padding.top() + editorHeight() + m_look.padding.bottom();
    return QRect(0, labelReserve(), width(), h);
}

// Places the box, then the editor, then the message, and at last sets the widget's own height from
// them. Call it after anything that changes the line count, the width or the message.
void FormTextField::updateGeometryOfParts() {
    const QRect box = boxRect();
    m_box->setGeometry(box);
    // A fixed box can be lower than the lines ask for; the editor is then cut to the box and
    // scrolls inside it.
    const int editorH = qMin(editorHeight(), qMax(1, box.height()));
    m_editor->setFixedHeight(editorH);
    // Grown to hold every line, the editor shows them from the first one: a scroll
    // taken while it was still small would hide the top.
    if (!m_editor->singleLine() &&
        (!m_look.maxLines || m_editor->lineCount() <= *m_look.maxLines)) {
        m_editor->verticalScrollBar()->setValue(0);
    }
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the page is not yet shown, and the message would get no room.
    const bool errorShown = !m_errorLabel->isHidden();
    if (errorShown) {
        m_errorLabel->setGeometry(m_look.padding.left(), box.bottom() + 1 + kErrorGap,
                                  qMax(0, width() - m_look.padding.left()),
                                  m_errorLabel->sizeHint().height());
    }
    // QRect::bottom() is the last row inside, hence the + 1. A box at 8 with height 48 ends at 55,
    // so the total is 56, or 76 with a message 16 high.
    const int total =
        box.bottom() + 1 + (errorShown ? kErrorGap + m_errorLabel->sizeHint().height() : 0);
    // setFixedHeight can cause a resizeEvent, which calls this method again; the check ends that
    // round once the height fits.
    if (minimumHeight() != total || maximumHeight() != total) {
        setFixedHeight(total);
    }
    update();
}

void FormTextField::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateGeometryOfParts();
}

void FormTextField::updateHint() {
    // A label that has not floated stands where the hint would be.
    const bool showHint = m_look.label.isEmpty() || labelFloats();
    m_editor->setPlaceholderText(showHint ? m_look.hint : QString());
    update();
}

// Puts a value into the editor without it counting as typing: m_applying makes onEdited return
// while the text is set. It also becomes m_last, the old value for the next edit.
void FormTextField::applyValue(const TextEditingValue &value) {
    m_applying = true;
    // Setting equal text again would still drop the undo history and move the cursor, so it is
    // skipped.
    if (m_editor->toPlainText() != value.text) {
        m_editor->setPlainText(value.text);
    }
    QTextCursor cursor = m_editor->textCursor();
    // A negative position means the end, and one past the text is cut to it: in a text of 5
    // characters both -1 and 9 become 5. The text has to be set before, since the cursor can only
    // stand inside it.
    const int end = int(value.text.size());
    const int base = value.selectionBase < 0 ? end : qMin(value.selectionBase, end);
    const int extent = value.selectionExtent < 0 ? end : qMin(value.selectionExtent, end);
    cursor.setPosition(base);
    cursor.setPosition(extent, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_last = value;
    m_applying = false;
    updateHint();
}

// A value set from outside replaces the text but does not call onChanged. It is validated only
// once the user has edited the field, so a form filled by its screen does not open with errors.
void FormTextField::fromController() {
    if (m_applying || !m_controller) {
        return;
    }
    applyValue(m_controller->value());
    if (m_interacted && m_behaviour.validateOnInteraction) {
        validate();
    }
}

void FormTextField::onEdited() {
    if (m_applying) {
        return;
    }
    const QTextCursor cursor = m_editor->textCursor();
    // The anchor is the fixed end of the selection and the position the moving one, matching how
    // applyValue sets them. The last two fields are -1, so no composing range is passed on.
    const TextEditingValue typed{m_editor->toPlainText(), cursor.anchor(), cursor.position(), -1,
                                 -1};
    TextEditingValue value = typed;
    bool refusedInWords = false;
    for (const auto &formatter : m_behaviour.inputFormatters) {
        if (formatter) {
            const TextEditingValue offered = value;
            // Each formatter gets the same last accepted value but the result of the one before
            // it, so their order in the list matters.
            value = formatter->formatEditUpdate(m_last, value);
            // A refusal means that the formatter was offered a different text and gave back the
            // last accepted one.
            refusedInWords =
                refusedInWords || (formatter->refusalIsShown() && value.text == m_last.text &&
                                   offered.text != m_last.text);
        }
    }
    // An edit a formatter turned away keeps the text; the field says why, as it would
    // of that text, so a pasted amount is not refused without a word.
    if (!(value == typed)) {
        applyValue(value);
    }
    if (refusedInWords && m_behaviour.validator) {
        // Asks about the typed text and not the one kept, since the kept text may well pass and
        // give no reason.
        const std::optional<QString> why = m_behaviour.validator(typed.text);
        if (why && !why->isEmpty()) {
            showError(why);
            m_refusalShown = true;
        }
    }
    const bool changedText = value.text != m_last.text;
    if (changedText && m_refusalShown) {
        m_refusalShown = false;
        // With validation on interaction, the validate() call below replaces the message anyway,
        // so it is cleared here only for the other fields.
        if (!m_behaviour.validateOnInteraction) {
            showError(std::nullopt);
        }
    }
    m_last = value;
    if (m_controller) {
        // Keeps fromController from writing the same value back into the editor while the
        // controller reports the change.
        m_applying = true;
        m_controller->setValue(value);
        m_applying = false;
    }
    updateHint();
    if (!changedText) {
        return;
    }
    m_interacted = true;
    if (m_behaviour.validateOnInteraction && m_behaviour.validator) {
        validate();
    }
    if (m_behaviour.onChanged) {
        m_behaviour.onChanged(value.text);
    }
}

// A field without a validator clears its error and passes. An empty message still counts as a
// failure: no text is shown, but the result is false and the error border is used.
bool FormTextField::validate() {
    showError(m_behaviour.validator ? m_behaviour.validator(text()) : std::nullopt);
    return !m_error.has_value();
}

void FormTextField::showError(const std::optional<QString> &message) {
    m_error = message;
    const bool show = m_error.has_value() && !m_error->isEmpty();
    // The label is replaced on each call, so no pointer to it may be kept across showError.
    delete m_errorLabel;
    TextStyle error;
    error.font = m_look.errorFont;
    error.color = m_look.errorColor;
    error.alignment = Qt::AlignLeft;
    error.lines = 1;
    // A check may answer a translation key; the screen shows its text.
    m_errorLabel = new TextElement(show ? TranslateX::tr(*m_error) : QString(), error, this);
    m_errorLabel->setObjectName(QStringLiteral("FieldError"));
    // Has to come before the geometry call, which asks isHidden() whether to make room for the
    // message.
    m_errorLabel->setVisible(show);
    updateGeometryOfParts();
}

// Disabled goes before error, and error before focus, so a disabled field does not show its error
// border.
FieldBorderStyle FormTextField::currentBorder() const {
    if (!m_behaviour.enabled) {
        return m_look.disabled;
    }
    if (m_error) {
        return m_focused ? m_look.focusedError : m_look.error;
    }
    return m_focused ? m_look.focused : m_look.enabled;
}

// Handles three sources: presses anywhere in the application, presses on the editor's viewport and
// focus changes of the editor. Every event is passed on, so the editor still places its cursor and
// the pressed widget still reacts.
bool FormTextField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == qApp && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        const QPoint at = mapFromGlobal(press->globalPosition().toPoint());
        // The whole widget counts as inside, including the message under the box and the space for
        // the floated label.
        if (m_focused && !rect().contains(at) && m_behaviour.onTapOutside) {
            m_behaviour.onTapOutside();
        }
        return false;
    }
    if (watched == m_editor->viewport() && event->type() == QEvent::MouseButtonPress) {
        if (m_behaviour.onTap) {
            m_behaviour.onTap();
        }
    } else if (watched == m_editor &&
               (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        // Watches the application only when there is a callback to run and only while focused; the
        // flag keeps installing and removing in pairs.
        if (m_behaviour.onTapOutside && m_focused != m_watchingOutside) {
            m_watchingOutside = m_focused;
            if (m_focused) {
                qApp->installEventFilter(this);
            } else {
                qApp->removeEventFilter(this);
            }
        }
        // Focus alone can make the label float, which frees or takes the place of the hint.
        updateHint();
        Q_EMIT focusChanged(m_focused);
    }
    return QWidget::eventFilter(watched, event);
}

// Paints the fill first, then works out where the label goes, as the outline needs that to leave
// its gap, and draws the label text last.
void FormTextField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = boxRect();
    const FieldBorderStyle border = currentBorder();
    const bool underline = border.kind == FieldBorderStyle::Kind::Underline;
    const CornerRadii radii = underline ? CornerRadii{border.radius, border.radius, 0, 0}
                                        : CornerRadii::all(border.radius);
    if (m_look.fill.alpha() > 0) {
        painter.fillPath(roundedBoxPath(box, radii), m_look.fill);
    }

    const bool floated = labelFloats();
    QRectF labelRect;
    if (!m_look.label.isEmpty()) {
        const QFont font = floated ? floatedLabelFont() : m_look.labelFont;
        const QFontMetricsF metrics(font);
        // The row's left margin equals the left padding, so the two cancel out and the label lines
        // up with the text. With a padding of 12 and a 48 wide icon the editor starts at 60, and
        // so does x.
        const qreal x = box.left() + m_look.padding.left() + m_editor->geometry().left() -
                        m_row->contentsMargins().left();
        const qreal w =
            qMin(metrics.horizontalAdvance(m_look.label), box.width() - x - m_look.padding.right());
        if (floated && !underline) {
            // Centred on the top border. At a height of 15 the box starts at 8, so the label
            // begins at 0.5 and stays inside the widget.
            labelRect = QRectF(x, box.top() - metrics.height() / 2, w, metrics.height());
        } else if (floated) {
            labelRect = QRectF(x, box.top() + 2, w, metrics.height());
        } else {
            // The editor's geometry is relative to the box, so it is moved by the box's position
            // before this widget paints with it.
            const QRect editor = m_editor->geometry().translated(m_box->pos());
            labelRect = QRectF(editor.left(), editor.top(), w, metrics.height());
        }
    }

    if (border.width > 0 && border.color.alpha() > 0) {
        painter.save();
        QPen pen(border.color, border.width);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen draws half its width on each side of the path. Moving the outline in by that half
        // keeps it inside the box: a width of 1.8 moves it by 0.9 and turns a radius of 8 into
        // 7.1.
        const qreal half = border.width / 2;
        if (underline) {
            painter.drawLine(QPointF(box.left(), box.bottom() - half),
                             QPointF(box.right(), box.bottom() - half));
        } else {
            // A field too narrow for its label gets a width of zero or less, which makes the
            // rectangle invalid; the outline then stays closed and no label is drawn.
            if (floated && labelRect.isValid()) {
                // The outline opens where the floated label stands on it.
                QPainterPath clip;
                clip.addRect(rect());
                QPainterPath gap;
                gap.addRect(labelRect.adjusted(-4, 0, 4, 0));
                painter.setClipPath(clip.subtracted(gap));
            }
            CornerRadii inner = radii;
            for (qreal *r :
                 {&inner.topLeft, &inner.topRight, &inner.bottomRight, &inner.bottomLeft}) {
                *r = qMax(0.0, *r - half);
            }
            painter.drawPath(roundedBoxPath(box.adjusted(half, half, -half, -half), inner));
        }
        // Also drops the clip, which would otherwise cut away the label drawn next in the gap.
        painter.restore();
    }

    if (labelRect.isValid()) {
        const QFont font = floated ? floatedLabelFont() : m_look.labelFont;
        painter.setFont(font);
        painter.setPen(m_look.labelColor);
        // The extra pixel in the elide width keeps rounding from shortening a label that just
        // fits.
        painter.drawText(
            labelRect, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(font).elidedText(m_look.label, Qt::ElideRight, labelRect.width() + 1));
    }
}

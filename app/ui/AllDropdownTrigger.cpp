/*
 * Draws a form field that shows the current choice and opens a list to change it. New settings
 * enter through apply(), which works out the text and rebuilds the content from scratch. A tap
 * opens the full page on a narrow window and a floating panel under or over the field on a wider
 * one. Both report through the pickOne and pickMany callbacks; the field never alters its own
 * displayed choice. In the panel, multiple choice edits a working list of entries that is reported
 * when the overlay closes, while single choice reports on the tap.
 */
#include "ui/AllDropdownTrigger.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "components/ChoiceList.h"
#include "components/FormTextField.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/WindowOverlay.h"
#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/MaterialIcons.h"
#include "ui/Responsive.h"

namespace {

QString triggerInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141B");
}

// The outlined box of the field: border, label on the border, text and chevron.
class TriggerBox final : public QWidget {
public:
    // Holds a fixed snapshot of what to draw. It has no setters: rebuild() makes a new box
    // whenever the text or state changes.
    TriggerBox(const QString &text, bool chosen, bool enabled, const QString &label,
               QWidget *parent)
        : QWidget(parent), m_text(text), m_chosen(chosen), m_enabled(enabled), m_label(label) {
        setObjectName(QStringLiteral("AllDropdownTriggerBox"));
        setMinimumHeight(46);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Mouse events pass through to the field, whose press and release handlers decide what
        // counts as a tap.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return {200, 46}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel puts the 1 pixel line on pixel centres, so it stays sharp. With a label
        // the top edge drops to 6.5, the middle of the 13 pixel high tag, so the label sits on the
        // line.
        const QRectF box = QRectF(rect()).adjusted(0.5, m_label.isEmpty() ? 0.5 : 6.5, -0.5, -0.5);
        const QColor edge = m_enabled ? colorWithOpacity(triggerInk(), 0.6)
                                      : colorWithOpacity(QStringLiteral("#676767"), 0.4);
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 6, 6);
        if (!m_label.isEmpty()) {
            const QFont lf = AppFonts::font(QStringLiteral("Manrope"), 12);
            const QFontMetrics lm(lf);
            const QRectF tag(10, 0, lm.horizontalAdvance(m_label) + 8, 13);
            // Filling the tag hides the stretch of border behind the label. This must follow the
            // border and precede the text.
            p.fillRect(tag, appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
            p.setFont(lf);
            p.setPen(HexColor(triggerInk()));
            p.drawText(tag, Qt::AlignCenter, m_label);
        }
        // For a box 200 wide, inner runs from 6.5 to 189.5. The chevron takes the last 24, from
        // 165.5, and the text gets 183 - 24 - 4 = 155, ending 4 short of the chevron. Longer text
        // is cut with an ellipsis.
        const QRectF inner = box.adjusted(6, 0, -10, 0);
        const int chevron = 24;
        p.setFont(MaterialIcons::font(chevron));
        p.setPen(m_enabled ? HexColor(triggerInk()) : HexColor(QStringLiteral("#676767")));
        p.drawText(
            QRectF(inner.right() - chevron, inner.center().y() - chevron / 2.0, chevron, chevron),
            Qt::AlignCenter,
            QString(MaterialIcons::codepoint(QStringLiteral("keyboard_arrow_down"))));
        const QFont tf = AppFonts::font(QStringLiteral("Manrope"), 14);
        const QFontMetrics tm(tf);
        // Disabled takes precedence over chosen, so a disabled field looks faint even when it
        // holds a choice. An enabled one shows its hint in grey.
        QColor ink = !m_enabled ? colorWithOpacity(QStringLiteral("#676767"), 0.6)
                     : m_chosen ? (appIsDark ? QColor(Qt::white) : QColor(Qt::black))
                                : HexColor(QStringLiteral("#676767"));
        p.setFont(tf);
        p.setPen(ink);
        const QRectF textRect(inner.left(), inner.top(), inner.width() - chevron - 4,
                              inner.height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(m_text, Qt::ElideRight, int(textRect.width())));
    }

private:
    QString m_text;
    bool m_chosen;
    bool m_enabled;
    QString m_label;
};

// The floating panel of the inline list: rounded, filled, with a soft shadow.
class InlinePanel final : public QWidget {
public:
    // The theme is fixed when the panel opens; a switch while it is open does not recolour it.
    explicit InlinePanel(bool dark, QWidget *parent) : QWidget(parent), m_dark(dark) {
        setObjectName(QStringLiteral("AllDropdownInlinePanel"));
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 70));
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_dark ? HexColor(QStringLiteral("#0B141B")) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    bool m_dark;
};

}  // namespace

// Sets up the one layout that lasts as long as the field. It has to run before the first apply(),
// because rebuild() casts layout() to this type without a check.
void AllDropdownTrigger::init() {
    setObjectName(QStringLiteral("AllDropdownTrigger"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
}

// The connection is cut before closing, so the closed handler cannot run against a field being
// destroyed. Edits still in the working list are therefore dropped, not reported.
AllDropdownTrigger::~AllDropdownTrigger() {
    if (m_overlay) {
        m_overlay->disconnect(this);
        m_overlay->close();
    }
}

// Chooses the side and height for the panel, keeping 16 from the window edge. For a field at y
// 600, 46 high, in a window of 800: below is 138 and above is 584, so it opens upward, at most 320
// high, with its bottom edge at 598. The same field at y 100 has 638 below and opens downward from
// 148.
InlineDropdownPlacement AllDropdownTrigger::placeInline(const QRect &field, int windowHeight) {
    const int below = windowHeight - (field.y() + field.height()) - 16;
    const int above = field.y() - 16;
    InlineDropdownPlacement place;
    // Upward needs both conditions: less than 200 below and more room above. A cramped field with
    // even less room above still opens downward.
    place.upward = below < 200 && above > below;
    // The limit never drops under 120, even where the measured room is smaller, nor exceeds 320.
    place.maxHeight = qBound(120, place.upward ? above : below, 320);
    place.anchorY = place.upward ? field.y() - 2 : field.y() + field.height() + 2;
    return place;
}

// Replaces all settings and redraws. The remembered tab returns to 0 when the single choice has
// changed. With nothing chosen the hint stands in as the text; several choices are joined with
// commas, in the order given.
void AllDropdownTrigger::apply(Erased erased, bool singleChanged) {
    m_e = std::move(erased);
    if (singleChanged) {
        m_tabIndex = 0;
    }
    if (m_e.multiple) {
        m_hasSelection = !m_e.selectedLabels.isEmpty();
        m_displayLabel = m_hasSelection ? m_e.selectedLabels.join(QStringLiteral(", ")) : m_e.hint;
    } else {
        m_hasSelection = m_e.selectedLabel.has_value();
        m_displayLabel = m_hasSelection ? *m_e.selectedLabel : m_e.hint;
    }
    rebuild();
}

void AllDropdownTrigger::rebuild() {
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Deleting the old content also removes it from the column and destroys the box inside it, so
    // m_box is cleared as well. It stays null while loading, when no box is made.
    delete m_content;
    m_box = nullptr;
    m_content = new QWidget(this);
    auto *inner = new QVBoxLayout(m_content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    if (m_e.isLoading) {
        // The spinner replaces heading and box, and the outer margins go too, so loadingHeight is
        // the full height of the field.
        column->setContentsMargins(0, 0, 0, 0);
        m_content->setFixedHeight(qRound(m_e.loadingHeight));
        inner->addWidget(new Loading(20, 2, m_content), 0, Qt::AlignCenter);
    } else {
        column->setContentsMargins(0, 8, 0, 8);
        if (!m_e.heading.isEmpty()) {
            auto *heading =
                new Regular(m_e.heading, 14, {.color = triggerInk(), .start = true}, m_content);
            heading->followThemeColor([] { return HexColor(triggerInk()); });
            inner->addWidget(heading);
            inner->addSpacing(6);
        }
        m_box = new TriggerBox(m_displayLabel, m_hasSelection, m_e.enabled,
                               m_e.showLabel ? m_e.hint : QString(), m_content);
        inner->addWidget(m_box);
        if (!m_e.enabled) {
            // The effect belongs to this content widget, which the next rebuild discards, so
            // nothing has to be undone when the field is enabled again.
            auto *faded = new QGraphicsOpacityEffect(m_content);
            faded->setOpacity(0.6);
            m_content->setGraphicsEffect(faded);
        }
    }
    column->addWidget(m_content);
    // A child created under a parent that is already visible starts hidden, so it is shown
    // explicitly.
    m_content->show();
    setCursor(m_e.enabled && !m_e.isLoading ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AllDropdownTrigger::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
}

// A tap needs a left press on the field and a release inside it; dragging out before letting go
// cancels it. The flag is reset before handleTap(), which may open other windows.
void AllDropdownTrigger::mouseReleaseEvent(QMouseEvent *event) {
    if (m_pressed && rect().contains(event->position().toPoint())) {
        m_pressed = false;
        handleTap();
        return;
    }
    m_pressed = false;
}

// Disabled and loading fields ignore taps. The mouse handlers do not check this themselves, so the
// test has to stay here.
void AllDropdownTrigger::handleTap() {
    if (!m_e.enabled || m_e.isLoading) {
        return;
    }
    if (!Responsive::isMobile(this)) {
        showInlineDropdown();
        return;
    }
    // The page may outlive this field, or apply() may replace m_e while it is open. The callback
    // therefore uses its own copies and touches the field only through the guarded pointer.
    QPointer<AllDropdownTrigger> self(this);
    const bool multiple = m_e.multiple;
    auto pickOne = m_e.pickOne;
    auto pickMany = m_e.pickMany;
    m_e.openPage(this, m_tabIndex, [self, multiple, pickOne, pickMany](const QVariant &value) {
        if (!value.canConvert<DropdownChoiceIndices>()) {
            return;  // closed without a choice
        }
        const auto result = value.value<DropdownChoiceIndices>();
        if (multiple) {
            // "Done" with nothing chosen clears the choice.
            pickMany(result.entries);
        } else if (!result.entries.isEmpty()) {
            pickOne(result.entries.first());
        } else {
            return;
        }
        if (self) {
            // Kept for the next opening, where it is passed to openPage as the starting tab.
            self->m_tabIndex = result.tabIndex;
        }
    });
}

// Entries below the item count are items; the rest index the given choices. With 4 labels, entry 1
// is the second item and entry 5 is selectedLabels[1].
QString AllDropdownTrigger::entryLabel(int entry) const {
    const int count = int(m_e.labels.size());
    return entry < count ? m_e.labels.value(entry) : m_e.selectedLabels.value(entry - count);
}

// Builds overlay, panel, model, optional search field and rows, then keeps them in step: a changed
// query calls refreshInline(), and a model reset places the panel again. An overlay that is
// already closing does not prevent a new opening.
void AllDropdownTrigger::showInlineDropdown() {
    if ((m_overlay && !m_overlay->isClosing()) || !isVisible()) {
        return;  // not on screen, or already open
    }
    const QRect field = WindowOverlay::rectInWindow(this);
    const InlineDropdownPlacement place = placeInline(field, window()->height());
    // The working list starts with the given choices as entries above the item count: with 4 items
    // and 2 choices it holds 4 and 5. Rows tapped later are added by their own number.
    m_working.clear();
    const int count = int(m_e.labels.size());
    for (int k = 0; k < m_e.selectedLabels.size(); ++k) {
        m_working << count + k;
    }
    const bool dark = appIsDark;
    const QString ink = dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");

    auto *overlay = new WindowOverlay(this);
    m_overlay = overlay;
    auto *panel = new InlinePanel(dark, overlay);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_inlineModel = new ChoiceListModel(panel);
    m_inlineModel->setSource(m_e.labels, m_e.subtitles);
    // Multiple choice always gets a search field, single choice only from 7 items on.
    const bool search = m_e.multiple || m_e.labels.size() > 6;
    if (search) {
        m_inlineQuery = new TextEditingController(QString(), panel);
        FieldLook look;
        const QColor edge = colorWithOpacity(ink, 0.3);
        look.enabled = {FieldBorderStyle::Kind::Outline, edge, 1, 6};
        look.disabled = look.enabled;
        look.focused = {FieldBorderStyle::Kind::Outline, HexColor(appPrimaryColor), 1, 6};
        look.error = look.enabled;
        look.focusedError = look.focused;
        look.textFont = AppFonts::font(QStringLiteral("Manrope"), 14);
        look.textColor = HexColor(ink);
        look.hint = m_e.searchHint;
        look.hintFont = AppFonts::font(QStringLiteral("Manrope"), 12);
        look.hintColor = HexColor(QStringLiteral("#676767"));
        look.padding = QMargins(8, 10, 8, 10);
        look.fixedHeight = 38;
        FieldBehaviour behaviour;
        behaviour.prefixIcon =
            new MaterialIcon(QStringLiteral("search"), 18, HexColor(QStringLiteral("#676767")));
        behaviour.prefixIconMinimum = QSize(30, 18);
        auto *clear = new Tappable(
            new MaterialIcon(QStringLiteral("close"), 16, HexColor(ink)),
            [this] {
                // The closed handler clears this pointer, so a tap arriving after that does
                // nothing.
                if (m_inlineQuery) {
                    m_inlineQuery->clear();
                }
            },
            nullptr, QMargins(4, 0, 6, 0));
        clear->setObjectName(QStringLiteral("InlineSearchClear"));
        // The query starts empty, so there is nothing to clear yet; the changed handler below
        // shows the button once there is text.
        clear->hide();
        behaviour.suffixIcon = clear;
        behaviour.suffixIconMinimum = QSize(26, 16);
        behaviour.autofocus = true;
        auto *searchField = new FormTextField(m_inlineQuery, look, std::move(behaviour), panel);
        m_inlineSearch = searchField;
        // The panel is the context object, so the connection ends with it and cannot reach a
        // deleted clear button.
        connect(m_inlineQuery, &TextEditingController::changed, panel, [this, clear] {
            clear->setVisible(!m_inlineQuery->text().isEmpty());
            refreshInline();
        });
        auto *searchRow = new QHBoxLayout();
        searchRow->setContentsMargins(8, 8, 8, 4);
        searchRow->addWidget(searchField);
        column->addLayout(searchRow);
    }
    // The message and the rows share the column, and refreshInline() shows one or the other.
    m_inlineEmpty = new Regular(QStringLiteral("No results found"), 12,
                                {.color = QStringLiteral("#676767")}, panel);
    m_inlineEmpty->setContentsMargins(16, 16, 16, 16);
    column->addWidget(m_inlineEmpty);
    m_inlineRows = new ChoiceListView(
        m_inlineModel,
        {.compact = true, .showCheckbox = m_e.multiple && m_e.isCheckbox, .dividerInset = -1},
        panel);
    column->addWidget(m_inlineRows, 1);
    connect(m_inlineRows, &ChoiceListView::rowTapped, this, &AllDropdownTrigger::toggleInline);
    overlay->setPanel(panel);

    // The panel takes the height its content asks for, up to the room it was given.
    const auto placePanel = [this, overlay, panel, field, place, search] {
        // The search row's height is its top margin, the field's fixed height and its bottom
        // margin, 50 in all. It must follow any change to those values above.
        const int searchHeight = search ? 8 + 38 + 4 : 0;
        // Asks the model, not the visibility of the widgets, so the height is right even if a
        // reset arrives before refreshInline() has switched them.
        const int rows = m_inlineModel->shownCount() == 0
                             ? m_inlineEmpty->sizeHint().height()
                             : m_inlineRows->contentHeight(place.maxHeight) + 8;
        const int h = qMin(place.maxHeight, searchHeight + rows);
        // An upward panel is measured from its bottom edge. With the anchor at 598, a search row
        // and rows of 108 make 158, so the top is 440; as the filter shortens the list, the top
        // moves down and the edge near the field stays put.
        const int top = place.upward ? place.anchorY - h : place.anchorY;
        overlay->placePanel(QRect(field.x(), top, field.width(), h));
        panel->update();
    };
    connect(m_inlineModel, &QAbstractItemModel::modelReset, panel, placePanel);
    refreshInline();
    // Called directly as well, so the first placement does not depend on a model reset.
    placePanel();

    // Copied at opening, so the result goes to the callback the list was opened with, even if
    // apply() has changed the settings since.
    const bool multiple = m_e.multiple;
    auto pickMany = m_e.pickMany;
    connect(overlay, &WindowOverlay::closed, this, [this, multiple, pickMany] {
        // A copy, because pickMany may lead back into this field and change m_working. Clearing
        // the pointers first makes refreshInline() and toggleInline() stop at their checks from
        // here on. Single choice reports nothing here; it has already done so on the tap, or was
        // dismissed.
        const QList<int> working = m_working;
        m_inlineQuery = nullptr;
        m_inlineModel = nullptr;
        if (multiple) {
            // Changed or not, the working list is the field's new choice.
            pickMany(working);
        }
    });
}

// An overlay that is on its way out counts as no list, although the pointer may still be set.
WindowOverlay *AllDropdownTrigger::inlineList() const {
    return m_overlay && !m_overlay->isClosing() ? m_overlay.data() : nullptr;
}

// Marks the chosen rows by label, applies the search text and switches between rows and message.
// Without a search field the filter text is empty.
void AllDropdownTrigger::refreshInline() {
    if (!m_inlineModel) {
        return;
    }
    QStringList chosen;
    if (m_e.multiple) {
        for (int entry : m_working) {
            chosen << entryLabel(entry);
        }
    } else if (m_e.selectedLabel) {
        chosen << *m_e.selectedLabel;
    }
    m_inlineModel->setChosenLabels(chosen);
    m_inlineModel->filter(m_inlineQuery ? m_inlineQuery->text() : QString(), QString());
    const bool none = m_inlineModel->shownCount() == 0;
    m_inlineEmpty->setVisible(none);
    m_inlineRows->setVisible(!none);
}

void AllDropdownTrigger::toggleInline(int sourceRow) {
    if (!m_overlay || m_overlay->isClosing() || m_inlineModel == nullptr) {
        return;
    }
    if (!m_e.multiple) {
        // The callback is copied and the overlay closed before it runs, since pickOne may bring
        // new settings through apply() and replace m_e.
        auto pickOne = m_e.pickOne;
        m_overlay->close();
        pickOne(sourceRow);
        return;
    }
    const QString label = m_e.labels.value(sourceRow);
    bool removed = false;
    // Matching by label lets a tap remove a given choice whose entry lies above the item count.
    // With items A to D and B given, the list holds 4; tapping B removes it, and tapping again
    // appends 1. Walking backwards keeps the indexes still to be visited valid while every entry
    // with that label is removed.
    for (int i = int(m_working.size()) - 1; i >= 0; --i) {
        if (entryLabel(m_working.at(i)) == label) {
            m_working.removeAt(i);
            removed = true;
        }
    }
    if (!removed) {
        m_working.append(sourceRow);
    }
    // Only the marks change, so the search text and the filtered rows stay as they are. The new
    // list reaches the caller when the overlay closes.
    m_inlineModel->setChosenLabels([this] {
        QStringList chosen;
        for (int entry : m_working) {
            chosen << entryLabel(entry);
        }
        return chosen;
    }());
}

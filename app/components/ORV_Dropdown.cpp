/*
 * Draws a drop-down field and runs the list that floats over it. A release on the field calls
 * showOverlay, which builds the panel, fills the rows, places it and starts the reveal; a pick
 * goes through onItemSelect to the setters, which report and then validate. Choices are indexes
 * into m_labels, while list rows are indexes into m_shown, so a row must be translated before use.
 * Closing runs the same animation backward, and the overlay is closed when that run ends.
 */
#include "components/ORV_Dropdown.h"

#include <QAbstractListModel>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/WindowOverlay.h"
#include "core/theme/AppFonts.h"
#include "core/theme/Curves.h"
#include "core/theme/MaterialIcons.h"

// Declared in the header for the field's m_model, so it has to stay outside the unnamed namespace
// below.
class OrvRowsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    struct Row {
        QString text;
        bool selected = false;
    };
    // The reset makes the view drop what it knew of the old rows, so text, ticks and row count
    // change in one go.
    void setRows(QList<Row> rows, bool checkbox) {
        beginResetModel();
        m_rows = std::move(rows);
        m_checkbox = checkbox;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        return role == Qt::DisplayRole ? m_rows.value(index.row()).text : QVariant();
    }
    // The index must be below rowCount(); at() does no fallback, unlike value() in data().
    const Row &row(int i) const { return m_rows.at(i); }
    bool checkbox() const { return m_checkbox; }

private:
    QList<Row> m_rows;
    bool m_checkbox = false;
};

namespace {

class OrvRowDelegate final : public QStyledItemDelegate {
public:
    OrvRowDelegate(OrvRowsModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        // 12 above and below the line of text. placeList adds these heights up to size the panel.
        return {option.rect.width(), 12 + QFontMetrics(font()).height() + 12};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const auto &row = m_model->row(index.row());
        // The painter is shared by the rows, so pen, brush, font and hints are put back at the
        // end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QRect r = option.rect;
        // Selected comes first, so hovering does not change the look of a chosen row.
        if (row.selected) {
            p->fillRect(r, QColor(0xF5, 0xF5, 0xF5));
        } else if (option.state & QStyle::State_MouseOver) {
            p->fillRect(r, QColor(0xEE, 0xEE, 0xEE));
        }
        r.adjust(16, 0, -16, 0);
        if (m_model->checkbox()) {
            // The box is taken off the right end, then the text is cut 12 before it. In a row 300
            // wide the inner edge is at 283, the box starts at 265 and the text ends at 253.
            const QRectF box(r.right() - 18, r.center().y() - 9, 18, 18);
            p->setPen(QPen(QColor(0x75, 0x75, 0x75), 2));
            p->setBrush(row.selected ? QColor(0x21, 0x96, 0xF3) : QColor(Qt::transparent));
            if (row.selected) {
                p->setPen(Qt::NoPen);
            }
            // Moved in by 1 so that the 2-wide outline stays within the 18 by 18 square.
            p->drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
            if (row.selected) {
                p->setPen(QPen(Qt::white, 2));
                const QRectF m = box.adjusted(4, 4, -4, -4);
                p->drawPolyline(QPolygonF{QPointF(m.left(), m.center().y()),
                                          QPointF(m.left() + m.width() * 0.4, m.bottom()),
                                          QPointF(m.right(), m.top())});
            }
            r.setRight(int(box.left()) - 12);
        }
        p->setFont(font());
        p->setPen(Qt::black);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font()).elidedText(row.text, Qt::ElideRight, r.width()));
        p->restore();
    }

private:
    static QFont font() { return AppFonts::font(QStringLiteral("Manrope"), 14); }
    OrvRowsModel *m_model;
};

// The white, rounded, shadowed box of the open list.
class OrvListBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// One line of the field's content: the chosen text or the hint, cut with an ellipsis.
void orvDrawContent(QPainter &p, const QRect &r, const QString &text, bool hint,
                    const ORVDropdownDecoration &look) {
    const QFont f = AppFonts::font(QStringLiteral("Manrope"),
                                   hint ? look.hintSize : look.headerSize, hint ? 400 : 500);
    p.setFont(f);
    p.setPen(hint ? look.hintColor : QColor(Qt::black));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
}

// The header row of the open list: the field's content again, and the up arrow.
class OrvHeader final : public QWidget {
public:
    // Takes its text from the field at each paint, so the header shows the current choice after a
    // repaint.
    OrvHeader(OrvDropdownBase *field, const ORVDropdownDecoration &look, QWidget *parent)
        : QWidget(parent), m_field(field), m_look(look) {
        setFixedHeight(16 + QFontMetrics(AppFonts::font(QStringLiteral("Manrope"), 16)).height() +
                       16);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect r = rect().adjusted(16, 0, -16, 0);
        // Leaves 32 for the arrow: 20 for the glyph and a gap of 12.
        orvDrawContent(p, r.adjusted(0, 0, -32, 0), m_field->shownText(), m_field->showsHint(),
                       m_look);
        p.setFont(MaterialIcons::font(20));
        p.setPen(Qt::black);
        p.drawText(QRect(r.right() - 20, r.center().y() - 10, 20, 20), Qt::AlignCenter,
                   QString(MaterialIcons::codepoint(m_look.openSuffixIcon)));
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_field->closeList(); }

private:
    OrvDropdownBase *m_field;
    ORVDropdownDecoration m_look;
};

}  // namespace

OrvDropdownBase::OrvDropdownBase(Type type, QStringList labels, QString hintText,
                                 ORVDropdownDecoration decoration, QWidget *parent)
    : QWidget(parent),
      m_type(type),
      m_labels(std::move(labels)),
      m_hint(std::move(hintText)),
      m_look(std::move(decoration)),
      m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("ORV_Dropdown"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const int padV = type == Type::singleSelect ? 16 : 10;
    // validate() computes the same height again, so padding and the extra 4 must stay equal in
    // both places.
    setFixedHeight(padV * 2 + QFontMetrics(AppFonts::font(QStringLiteral("Manrope"), 16)).height() +
                   4);
    setCursor(Qt::PointingHandCursor);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { applyReveal(v.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The forward run also ends here, with m_expanded true, and must leave the list open.
        if (!m_expanded && m_overlay) {
            m_overlay->close();  // the backward run has ended
        }
    });
}

OrvDropdownBase::~OrvDropdownBase() {
    if (m_overlay) {
        // Cuts the connections first, so that closing does not call back into a field that is
        // being destroyed.
        m_overlay->disconnect(this);
        m_overlay->close();
    }
}

QString OrvDropdownBase::joined(const QList<int> &items) const {
    QStringList texts;
    for (int i : items) {
        // An index outside the labels adds an empty text instead of failing.
        texts << m_labels.value(i);
    }
    return texts.join(QStringLiteral(", "));
}

bool OrvDropdownBase::showsHint() const {
    return m_type == Type::singleSelect ? !m_chosen.has_value() : m_chosenList.isEmpty();
}

QString OrvDropdownBase::shownText() const {
    if (showsHint()) {
        return m_hint;
    }
    return m_type == Type::singleSelect ? m_labels.value(*m_chosen) : joined(m_chosenList);
}

bool OrvDropdownBase::validate() {
    // Single choice has no validator, so its error is cleared and the result is true.
    m_error = m_type == Type::multipleSelect && m_listValidator ? m_listValidator(m_chosenList)
                                                                : std::nullopt;
    const int base = m_type == Type::singleSelect ? 16 * 2 : 10 * 2;
    // The error line gets 20 below the field. paintEvent takes the same 20 off again to find the
    // field's own height.
    setFixedHeight(base + QFontMetrics(AppFonts::font(QStringLiteral("Manrope"), 16)).height() + 4 +
                   (m_error ? 20 : 0));
    update();
    return !m_error.has_value();
}

void OrvDropdownBase::setSingleChoice(std::optional<int> item, bool report) {
    if (item == m_chosen) {
        return;  // the same value notifies nobody
    }
    m_chosen = item;
    update();
    // Clearing the choice is not reported, since there is no item to hand over. The report
    // function is called without a test and must have been set.
    if (report && item) {
        m_reportSingle(*item);
        validate();
    }
}

void OrvDropdownBase::setMultiChoice(QList<int> items, bool report) {
    m_chosenList = std::move(items);
    update();
    // The report goes out before validation, so the caller hears of an invalid list as well.
    // Unlike the single setter, this one does not compare with the old choice.
    if (report) {
        m_reportMulti(m_chosenList);
        validate();
    }
}

bool OrvDropdownBase::isOpen() const {
    // Turns false as soon as closeList is called, while the list is still sliding away.
    return m_overlay && !m_overlay->isClosing() && m_expanded;
}

void OrvDropdownBase::rebuildShown() {
    m_shown.clear();
    // The chosen item is left out because the header already shows it, but a sole label stays, or
    // the list would be empty. With three labels and item 1 chosen, m_shown is {0, 2}, so row 1
    // stands for item 2.
    const bool exclude = m_type == Type::singleSelect && m_labels.size() >= 2 && m_chosen;
    for (int i = 0; i < m_labels.size(); ++i) {
        if (!(exclude && i == *m_chosen)) {
            m_shown << i;
        }
    }
    QList<OrvRowsModel::Row> rows;
    for (int i : m_shown) {
        const bool selected =
            m_type == Type::multipleSelect ? m_chosenList.contains(i) : (!exclude && m_chosen == i);
        rows.append({m_labels.at(i), selected});
    }
    // m_shown is brought up to date even with no list open; the model exists only while there is
    // one.
    if (m_model != nullptr) {
        m_model->setRows(rows, m_type == Type::multipleSelect);
    }
}

void OrvDropdownBase::showOverlay() {
    // Covers a list on its way out too: until its overlay closes, another tap on the field opens
    // nothing.
    if (m_overlay && !m_overlay->isClosing()) {
        return;
    }
    m_overlay = new WindowOverlay(this);
    connect(m_overlay, &WindowOverlay::closed, this, [this] {
        // The null pointers tell placeList, applyReveal, rebuildShown and the deferred check below
        // that there is no list to work on.
        m_expanded = false;
        m_rows = nullptr;
        m_model = nullptr;
        m_box = nullptr;
    });
    auto *holder = new QWidget();
    auto *margin = new QVBoxLayout(holder);
    // Leaves the shadow room at the sides and below. The top has none, so the box starts level
    // with the field; placeList counts on these numbers.
    margin->setContentsMargins(12, 0, 12, 12);
    m_box = new OrvListBox(holder);
    auto *shadow = new QGraphicsDropShadowEffect(m_box);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 20));
    m_box->setGraphicsEffect(shadow);
    margin->addWidget(m_box);
    auto *column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new OrvHeader(this, m_look, m_box));
    m_model = new OrvRowsModel(m_box);
    m_rows = new QListView(m_box);
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(new OrvRowDelegate(m_model, m_rows));
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setMouseTracking(true);
    m_rows->setFocusPolicy(Qt::NoFocus);
    m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_rows->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 5px; background: transparent; }"
                       "QScrollBar::handle:vertical { background: #E0E0E0; border-radius: 2px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    // Lets the white rounded box show through behind the rows.
    m_rows->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_rows, &QListView::clicked, this,
            [this](const QModelIndex &index) { onItemSelect(m_shown.value(index.row(), -1)); });
    column->addWidget(m_rows);
    m_overlay->setPanel(holder);
    m_downward = true;
    m_expanded = true;
    // Must precede placeList, which sizes the panel by the rows in m_shown.
    rebuildShown();
    placeList();
    // After the first frame the list knows its height: one that does not fit below opens
    // upward instead.
    QPointer<OrvDropdownBase> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_box != nullptr) {
            const QRect field = WindowOverlay::rectInWindow(self);
            // With a window 800 high, a field at 650 and a list of 225, only 150 is left, so the
            // list is turned upward.
            if (self->window()->height() - field.top() < self->m_fullHeight) {
                self->m_downward = false;
                self->placeList();
            }
        }
    });
    m_animation->setDirection(QAbstractAnimation::Forward);
    m_animation->start();
}

// Sizes the panel from header and rows and puts it over the field. It needs the rows built and
// m_downward set, and can be called again when the direction changes.
void OrvDropdownBase::placeList() {
    if (m_box == nullptr) {
        return;
    }
    const int header = m_box->layout()->itemAt(0)->widget()->height();
    // The strip left under the header when there are no rows.
    int rowsHeight = 12;
    if (!m_shown.isEmpty()) {
        rowsHeight = 0;
        for (int i = 0; i < m_shown.size(); ++i) {
            rowsHeight += m_rows->sizeHintForRow(i);
        }
    }
    m_rows->setVisible(!m_shown.isEmpty());
    int content = header + rowsHeight;
    if (m_shown.size() >= 5) {
        content = 225;  // the rows scroll under the header
    }
    m_fullHeight = content;
    const QRect field = WindowOverlay::rectInWindow(this);
    // Moving 12 to the left and adding 24 makes up for the holder's side margins, so the white box
    // lines up with the field.
    const int width = field.width() + 24;
    const int total = content + 12;
    // Upward, the panel's lower edge stays 64 below the field's top however tall it is: for a
    // field at 650 and a total of 237 it runs from 477 to 714.
    const QPoint at =
        m_downward ? field.topLeft() + QPoint(-12, 0) : field.topLeft() + QPoint(-12, 64 - total);
    m_overlay->placePanel(QRect(at, QSize(width, total)));
    // The mask depends on height and direction, so it is cut anew for the current step of the
    // animation.
    applyReveal(m_animation->currentValue().toReal());
}

void OrvDropdownBase::applyReveal(qreal t) {
    if (m_box == nullptr || !m_overlay) {
        return;
    }
    // Revealed from the field's side: the top edge when opening downward.
    QWidget *holder = m_overlay->panel();
    const int h = holder->height();
    // For a holder 200 high at t 0.25, 50 pixels show: rows 0 to 49 when opening downward, 150 to
    // 199 when upward.
    const int shown = qRound(h * t);
    holder->setMask(m_downward ? QRegion(0, 0, holder->width(), shown)
                               : QRegion(0, h - shown, holder->width(), shown));
}

void OrvDropdownBase::closeList() {
    if (!m_overlay || m_overlay->isClosing()) {
        return;
    }
    // Set before the run, because the finished handler closes the overlay only when this is false.
    m_expanded = false;
    m_animation->setDirection(QAbstractAnimation::Backward);
    // A reveal still under way just turns round from where it is; one that has ended has to be
    // started again.
    if (m_animation->state() != QAbstractAnimation::Running) {
        m_animation->start();
    }
}

void OrvDropdownBase::onItemSelect(int item) {
    if (item < 0 || item >= m_labels.size()) {
        return;
    }
    if (m_type == Type::multipleSelect) {
        QList<int> copy = m_chosenList;
        // Picking a ticked item removes it, and a new one goes to the end, so the joined text
        // follows the order of picking.
        if (!copy.removeOne(item)) {
            copy.append(item);
        }
        setMultiChoice(copy, true);
        // Renews the ticks; the list stays open for further picks.
        rebuildShown();
        return;
    }
    setSingleChoice(item, true);
    // Closes even when the pick equals the present choice, which setSingleChoice does not report.
    closeList();
}

void OrvDropdownBase::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int fieldHeight = height() - (m_error ? 20 : 0);
    // Half of the 1.5-wide error outline, so that the stroke is not clipped at the widget's edge.
    const QRectF box(0.75, 0.75, width() - 1.5, fieldHeight - 1.5);
    p.setBrush(m_look.fillColor);
    if (m_error) {
        p.setPen(QPen(Qt::red, 1.5));
        p.drawRoundedRect(box, 12, 12);
    } else {
        p.setPen(m_look.borderColor ? QPen(*m_look.borderColor, 1) : QPen(Qt::NoPen));
        p.drawRoundedRect(box, m_look.borderRadius, m_look.borderRadius);
    }
    const int padH = m_type == Type::singleSelect ? 16 : 12;
    // Ends 12 before the 24-wide arrow, so long text is cut there and does not run under it.
    const QRect content(padH, 0, width() - 2 * padH - 12 - 24, fieldHeight);
    orvDrawContent(p, content, shownText(), showsHint(), m_look);
    p.setFont(MaterialIcons::font(24));
    p.setPen(QColor(0x67, 0x67, 0x67));
    p.drawText(QRect(width() - padH - 24, fieldHeight / 2 - 12, 24, 24), Qt::AlignCenter,
               QString(MaterialIcons::codepoint(m_look.suffixIcon)));
    if (m_error) {
        p.setFont(AppFonts::font(QStringLiteral("Manrope"), 14));
        p.setPen(Qt::red);
        p.drawText(QRect(0, fieldHeight + 2, width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                   *m_error);
    }
}

void OrvDropdownBase::mouseReleaseEvent(QMouseEvent *event) {
    if (rect().contains(event->position().toPoint())) {
        showOverlay();
    }
}

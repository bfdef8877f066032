/*
 * Slides a row's content sideways by the controller's ratio and shows action buttons in the strip
 * this uncovers. The controller leads: actionPaneTypeChanged creates or deletes the Pane, and
 * moved runs relayout(), which places content, pane and mask. While it exists, the Pane is the
 * controller's configurator, limiting the ratio and deciding whether an ended gesture opens or
 * closes the row. The actions outlive each Pane: they move into it when it is made and return to
 * the row before it goes.
 */
#include "components/Slidable.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

#include <cmath>

#include "components/SlidableAction.h"
#include "core/theme/Curves.h"

// The revealed pane: it limits the controller's ratio while shown and places its
// actions by the drawer motion.
class Slidable::Pane final : public QWidget, public SlidableActionPaneConfigurator {
public:
    Pane(Slidable *row, const ActionPane &setup) : QWidget(row), m_row(row), m_setup(setup) {
        setObjectName(QStringLiteral("ActionPane"));
        for (CustomSlidableAction *action : m_setup.children) {
            action->setParent(this);
            // setParent() hides a widget, so each action has to be shown again.
            action->show();
        }
        row->m_controller->actionPaneConfigurator = this;
    }
    ~Pane() override {
        // Clears the registration only if it is still this pane's, leaving alone one that has
        // replaced it.
        if (m_row->m_controller->actionPaneConfigurator == this) {
            m_row->m_controller->actionPaneConfigurator = nullptr;
        }
        // The actions go back to the row, which shows them again next time.
        for (CustomSlidableAction *action : m_setup.children) {
            action->hide();
            // A QWidget deletes its remaining children, so the actions must leave before this
            // destructor ends or the next pane would hold dangling pointers.
            action->setParent(m_row);
            action->hide();
        }
    }

    qreal normalizeRatio(qreal r) const override {
        // Limits the distance and keeps the sign, which carries the side: with an extent of 0.4,
        // -0.7 becomes -0.4.
        return std::copysign(qBound(0.0, std::abs(r), m_setup.extentRatio), r);
    }
    qreal extentRatio() const override { return m_setup.extentRatio; }
    void handleEndGestureChanged() override {
        SlidableController *c = m_row->m_controller;
        const auto gesture = c->endGesture();
        const qreal p = c->animationValue();
        using Kind = SlidableEndGesture::Kind;
        // With the default thresholds of 0.2, an opening movement opens the row from 0.2 on, and a
        // closing one leaves it open only above 0.2, so exactly 0.2 closes. No gesture, or one of
        // another kind, closes it too.
        if (gesture && gesture->kind == Kind::Opening && m_setup.openThreshold <= extentRatio()) {
            c->openCurrentActionPane();
        } else if (gesture && gesture->kind == Kind::Directional &&
                   ((gesture->direction == GestureDirection::opening &&
                     p >= m_setup.openThreshold) ||
                    (gesture->direction == GestureDirection::closing &&
                     p > m_setup.closeThreshold))) {
            c->openCurrentActionPane();
        } else {
            c->close();
        }
    }

    // Lays the actions out for the row's width w and the entrance position t.
    void place(int w, qreal t, bool atRight) {
        // A 300 wide row with an extent of 0.4 gets a 120 wide pane, placed at x = 180 on the
        // right or 0 on the left.
        const int paneWidth = qRound(w * m_setup.extentRatio);
        const int h = m_row->height();
        setGeometry(atRight ? w - paneWidth : 0, 0, paneWidth, h);
        int total = 0;
        for (CustomSlidableAction *action : m_setup.children) {
            total += action->flex();
        }
        qreal x = 0;
        for (CustomSlidableAction *action : m_setup.children) {
            // Each action gets its flex share of the pane: two of flex 1 in 120 get 60 each. A
            // flex sum of 0 gives zero widths instead of a division by zero.
            const qreal e = total > 0 ? qreal(paneWidth) * action->flex() / total : 0;
            // An end pane's actions come in from the pane's outer edge.
            const qreal from = paneWidth;
            // Moves from the pane's outer edge (t = 0) to the action's own place x (t = 1). In a
            // 120 wide pane, actions with x = 0 and 60 start at 120, stand at 60 and 90 when t is
            // 0.5, and end at 0 and 60.
            const qreal at = from + (x - from) * t;
            // On the left side the positions are mirrored, so the first action ends up rightmost,
            // next to the content.
            const qreal left = atRight ? at : paneWidth - at - e;
            action->setGeometry(qRound(left), 0, qRound(e), h);
            x += e;
        }
        // Painted from the first action to the last: the later ones lie on top.
        for (CustomSlidableAction *action : m_setup.children) {
            action->raise();
        }
    }

private:
    Slidable *m_row;
    ActionPane m_setup;
};

Slidable::Slidable(QWidget *child, ActionPane endActionPane, QWidget *parent, bool closeOnScroll)
    : QWidget(parent),
      m_controller(new SlidableController(this)),
      m_child(child),
      m_setup(std::move(endActionPane)),
      m_closeOnScroll(closeOnScroll) {
    setObjectName(QStringLiteral("Slidable"));
    m_child->setParent(this);
    for (CustomSlidableAction *action : m_setup.children) {
        action->setParent(this);
        // Explicitly hidden children stay hidden when the row is shown; otherwise Qt would show
        // them together with it.
        action->hide();
    }
    // The row's own pane settings: none at the start, the end pane's extent.
    m_controller->enableStartActionPane = false;
    m_controller->startActionPaneExtentRatio = 0;
    m_controller->enableEndActionPane = true;
    m_controller->endActionPaneExtentRatio = m_setup.extentRatio;
    updateIsLeftToRight();
    connect(m_controller, &SlidableController::actionPaneTypeChanged, this,
            &Slidable::handleActionPanelTypeChanged);
    connect(m_controller, &SlidableController::moved, this, &Slidable::relayout);
    relayout();
}

Slidable::~Slidable() {
    // Keeps a scroll bar change from calling into the row while it is being taken apart.
    disconnect(m_scrollWatch);
    // The pane's destructor uses the row's controller and hands the actions back to the row, so it
    // must run while both are whole. Left to Qt's child cleanup, it would run after the row's own
    // members are gone.
    delete m_pane;
    m_pane = nullptr;
}

SlidableController *Slidable::of(const QWidget *widget) {
    // The search starts at the widget itself and goes upwards, so the innermost row wins.
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        if (const auto *row = qobject_cast<const Slidable *>(w)) {
            return row->m_controller;
        }
    }
    return nullptr;
}

QWidget *Slidable::actionPane() const {
    return m_pane;
}

qreal Slidable::entrance() const {
    return Curves::interval(m_controller->animationValue(), 0, m_setup.extentRatio);
}

QRect Slidable::paneClip() const {
    const int s = qRound(m_controller->ratio() * width());
    if (s == 0) {
        return {};
    }
    // A negative offset uncovers the right side: in a 300 wide row a ratio of -0.2 gives s = -60
    // and a strip from x = 240, 60 wide. A positive one uncovers the left.
    return s > 0 ? QRect(0, 0, s, height()) : QRect(width() + s, 0, -s, height());
}

QSize Slidable::sizeHint() const {
    return m_child->sizeHint();
}

QSize Slidable::minimumSizeHint() const {
    return m_child->minimumSizeHint();
}

void Slidable::updateIsLeftToRight() {
    m_controller->isLeftToRight = layoutDirection() == Qt::LeftToRight;
}

void Slidable::handleActionPanelTypeChanged() {
    const bool show = m_controller->actionPaneType() == ActionPaneType::end;
    if (show && m_pane == nullptr) {
        m_pane = new Pane(this, m_setup);
        m_pane->show();
    } else if (!show && m_pane != nullptr) {
        delete m_pane;
        m_pane = nullptr;
    }
    // A new pane has no geometry or mask of its own yet, so it must be laid out here without
    // waiting for the next move.
    relayout();
}

void Slidable::relayout() {
    const int w = width();
    const int offset = qRound(m_controller->ratio() * w);
    m_child->setGeometry(offset, 0, w, height());
    if (m_pane != nullptr) {
        // The pane hugs the side the content leaves uncovered.
        m_pane->place(w, entrance(), m_controller->direction() < 0);
        // A mask is in the pane's own coordinates: a strip from x = 240 in a pane that stands at
        // 180 begins at 60.
        const QRect clip = paneClip().translated(-m_pane->pos());
        // Qt takes an empty region as no mask at all, which would show the whole pane, so a single
        // pixel stands in for it.
        m_pane->setMask(clip.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(clip));
        // Keeps the pane beneath the content, which covers it wherever the two overlap.
        m_pane->lower();
    }
}

void Slidable::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void Slidable::followScrollArea() {
    if (!m_closeOnScroll) {
        return;
    }
    QAbstractScrollArea *area = nullptr;
    for (QWidget *w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if ((area = qobject_cast<QAbstractScrollArea *>(w)) != nullptr) {
            break;
        }
    }
    // The same area keeps its connection, so repeated Show events do not add further ones.
    if (area == m_scrollArea) {
        return;
    }
    disconnect(m_scrollWatch);
    m_scrollArea = area;
    if (area != nullptr) {
        // The list starting to move closes the row.
        m_scrollWatch = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                [this] { m_controller->close(); });
    }
}

bool Slidable::event(QEvent *event) {
    switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Show:
            // ParentChange tells of a new direct parent only. Looking again at each Show also
            // finds a scroll area that came in further up.
            followScrollArea();
            break;
        case QEvent::LayoutDirectionChange:
            updateIsLeftToRight();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

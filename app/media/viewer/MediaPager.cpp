/*
 * Holds one slot a page in a stack and slides between them by painting pictures of the pages, not
 * by moving live widgets. A drag or animateTo takes the pictures through startSlide, the cover
 * paints them at m_offset, and the mouse or the animation changes that offset. The stack changes
 * its current slot in finishSlide, once the slide has run out, or at once in jumpTo. Mouse input
 * comes through an event filter that watch puts on each built page.
 */
#include "media/viewer/MediaPager.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

class PagerCover final : public QWidget {
public:
    explicit PagerCover(MediaPager *pager) : QWidget(pager), m_pager(pager) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const qreal w = width();
        const qreal x = m_pager->m_offset;
        p.drawPixmap(QPointF(x, 0), m_pager->m_fromShot);
        if (!m_pager->m_rightShot.isNull()) {
            p.drawPixmap(QPointF(x + w, 0), m_pager->m_rightShot);
        }
        if (!m_pager->m_leftShot.isNull()) {
            p.drawPixmap(QPointF(x - w, 0), m_pager->m_leftShot);
        }
    }

private:
    MediaPager *m_pager;
};

MediaPager::MediaPager(int count, int current, PageBuilder build, PanTest pans, QWidget *parent)
    : QStackedWidget(parent),
      m_build(std::move(build)),
      m_pans(std::move(pans)),
      m_cover(new PagerCover(this)),
      m_slide(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("MediaPager"));
    for (int i = 0; i < count; ++i) {
        auto *slot = new QWidget(this);
        slot->setObjectName(QStringLiteral("PagerSlot"));
        auto *layout = new QVBoxLayout(slot);
        layout->setContentsMargins(0, 0, 0, 0);
        addWidget(slot);
    }
    m_slide->setDuration(kMoveMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOffset(value.toDouble()); });
    connect(m_slide, &QVariantAnimation::finished, this, &MediaPager::finishSlide);
    jumpTo(current);
}

// The slot's layout is the record of whether a page exists: an empty one means m_build has yet to
// run for it.
QWidget *MediaPager::pageAt(int index) {
    QWidget *slot = widget(index);
    if (slot == nullptr) {
        return nullptr;
    }
    if (slot->layout()->count() == 0) {
        QWidget *page = m_build(index);
        slot->layout()->addWidget(page);
        watch(page);
    }
    return slot->layout()->itemAt(0)->widget();
}

// Covers the children the page has at this moment. One added later is seen only through events it
// passes up to a watched parent.
void MediaPager::watch(QWidget *page) {
    page->installEventFilter(this);
    for (QWidget *child : page->findChildren<QWidget *>()) {
        child->installEventFilter(this);
    }
}

bool MediaPager::isMoving() const {
    return m_dragging || m_slide->state() == QAbstractAnimation::Running;
}

void MediaPager::jumpTo(int index) {
    if (index < 0 || index >= count()) {
        return;
    }
    // Stopping a slide midway emits no finished signal, so the cover has to be hidden here.
    m_slide->stop();
    m_cover->hide();
    pageAt(index);
    setCurrentIndex(index);
}

void MediaPager::animateTo(int index) {
    if (index < 0 || index >= count() || index == currentIndex()) {
        return;
    }
    // Nothing could be seen sliding, so the page changes at once, and pageChanged is not emitted
    // on this road.
    if (!isVisible() || width() == 0) {
        jumpTo(index);
        return;
    }
    startSlide(currentIndex(), index);
    m_to = index;
    m_slide->setStartValue(0.0);
    // At a width of 400, a move from page 1 to 2 runs from 0 to -400, which carries the right
    // picture from x = 400 to 0.
    m_slide->setEndValue(index > m_from ? -qreal(width()) : qreal(width()));
    m_slide->start();
}

void MediaPager::removePage(int index) {
    QWidget *slot = widget(index);
    if (slot == nullptr) {
        return;
    }
    m_slide->stop();
    m_cover->hide();
    removeWidget(slot);
    slot->deleteLater();
}

QPixmap MediaPager::snapshot(int index) {
    QWidget *slot = widget(index);
    // The null picture marks an end of the row; the drag code reads it as no neighbour on that
    // side.
    if (slot == nullptr) {
        return {};
    }
    QWidget *page = pageAt(index);
    // A slot that has not been shown yet has no layout pass behind it.
    slot->resize(size());
    page->setGeometry(slot->rect());
    return slot->grab();
}

void MediaPager::startSlide(int from, int to) {
    m_from = from;
    m_fromShot = snapshot(from);
    m_leftShot = QPixmap();
    m_rightShot = QPixmap();
    // A known target needs just its own side; a drag passes -1 and gets both neighbours, as it can
    // still turn the other way.
    if (to >= 0 && to != from) {
        (to > from ? m_rightShot : m_leftShot) = snapshot(to);
    } else {
        m_leftShot = snapshot(from - 1);
        m_rightShot = snapshot(from + 1);
    }
    m_offset = 0;
    m_cover->setGeometry(rect());
    m_cover->raise();
    m_cover->show();
}

void MediaPager::setOffset(qreal offset) {
    m_offset = offset;
    m_cover->update();
}

void MediaPager::finishSlide() {
    m_cover->hide();
    m_fromShot = m_leftShot = m_rightShot = QPixmap();
    const int to = m_to;
    // Cleared before the signal, so a slide started by a receiver keeps the target it sets.
    m_to = -1;
    if (to >= 0 && to != currentIndex()) {
        pageAt(to);
        setCurrentIndex(to);
        Q_EMIT pageChanged(to);
    }
}

bool MediaPager::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A press during a slide is not taken up, so a running slide cannot be caught or
            // restarted.
            if (mouse->button() == Qt::LeftButton && !isMoving()) {
                m_pressed = true;
                m_dragging = false;
                m_pressAt = mouse->globalPosition();
                m_pressedOn = watched;
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (!m_pressed || !(mouse->buttons() & Qt::LeftButton)) {
                return false;
            }
            const QPointF delta = mouse->globalPosition() - m_pressAt;
            if (!m_dragging) {
                QWidget *page = pageAt(currentIndex());
                // A move of 12 across and 5 down starts a page drag; 12 across and 15 down stays
                // with the page, as does a drag that m_pans claims.
                if (!m_swipe || std::abs(delta.x()) < 10 ||
                    std::abs(delta.x()) < std::abs(delta.y()) ||
                    (m_pans && m_pans(page, m_pressedOn))) {
                    return false;
                }
                m_dragging = true;
                startSlide(currentIndex(), -1);
            }
            qreal dx = delta.x();
            // Past either end the page follows at a third of the drag, and bounces back.
            if ((dx > 0 && m_leftShot.isNull()) || (dx < 0 && m_rightShot.isNull())) {
                dx /= 3;
            }
            setOffset(dx);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!m_pressed) {
                return false;
            }
            m_pressed = false;
            if (!m_dragging) {
                return false;
            }
            m_dragging = false;
            const qreal w = width();
            int to = m_from;
            // At a width of 400 a release at -101 goes on a page and one at -100 slides back;
            // without a neighbour it goes back from anywhere.
            if (m_offset < -w / 4 && !m_rightShot.isNull()) {
                to = m_from + 1;
            } else if (m_offset > w / 4 && !m_leftShot.isNull()) {
                to = m_from - 1;
            }
            // When this equals m_from the slide runs back to 0 and finishSlide leaves the current
            // slot alone.
            m_to = to;
            m_slide->setStartValue(m_offset);
            m_slide->setEndValue(to > m_from ? -w : to < m_from ? w : 0.0);
            m_slide->start();
            return true;
        }
        default:
            return QStackedWidget::eventFilter(watched, event);
    }
}

void MediaPager::resizeEvent(QResizeEvent *event) {
    QStackedWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
}

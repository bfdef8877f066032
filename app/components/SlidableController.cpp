/*
 * Keeps a row's open state and changes it by direct steps or by animation. setRatio() takes a
 * signed ratio at once, while openTo() and close() run the size of the ratio through runTo(); both
 * paths end in setValue(), which emits moved(). The sign lives apart in the direction, which picks
 * the pane. A closing run locks out setRatio() and openTo() until it finishes.
 */
#include "components/SlidableController.h"

#include <QSignalBlocker>
#include <QVariantAnimation>

#include <cmath>

#include "core/theme/Curves.h"

namespace {

qreal slidableEase(qreal t) {
    return Curves::cubic(0.25, 0.1, 0.25, 1.0, t);
}

}  // namespace

SlidableController::SlidableController(QObject *parent)
    : QObject(parent), m_animation(new QVariantAnimation(this)) {
    m_animation->setEasingCurve(Curves::easing(slidableEase));
    m_animation->setDuration(kMoveMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setValue(v.toReal()); });
    // Direction is dropped only here, so the pane stays chosen while the row slides shut. stop()
    // does not emit finished, so an interrupted run does not get here.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_closing) {
            setValue(0);
            setDirection(0);
            m_closing = false;
        }
    });
}

SlidableController::~SlidableController() {
    m_animation->stop();
}

void SlidableController::setValue(qreal value) {
    // qFuzzyCompare does not work near 0, hence the 1 added to both sides; the second test still
    // lets a tiny step to or from exact 0 through.
    if (!qFuzzyCompare(1 + m_value, 1 + value) || (value == 0) != (m_value == 0)) {
        m_value = value;
        Q_EMIT moved();
    }
}

void SlidableController::setDirection(int direction) {
    if (direction == m_direction) {
        return;
    }
    m_direction = direction;
    // Left to right, 1 gives start and -1 gives end; right to left, -1 gives start.
    const ActionPaneType type = direction == 0                     ? ActionPaneType::none
                                : (direction > 0) == isLeftToRight ? ActionPaneType::start
                                                                   : ActionPaneType::end;
    if (type != m_paneType) {
        m_paneType = type;
        Q_EMIT actionPaneTypeChanged(type);
    }
}

bool SlidableController::acceptRatio(qreal r) const {
    if (m_closing) {
        return false;
    }
    if (r == 0) {
        return true;
    }
    if (r > 0) {
        return isLeftToRight ? enableStartActionPane : enableEndActionPane;
    }
    return isLeftToRight ? enableEndActionPane : enableStartActionPane;
}

void SlidableController::setRatio(qreal r) {
    if (actionPaneConfigurator != nullptr) {
        r = actionPaneConfigurator->normalizeRatio(r);
    }
    if (!acceptRatio(r) || r == ratio()) {
        return;
    }
    m_animation->stop();
    // Direction goes first, so ratio() has its new sign when moved() is emitted.
    setDirection(r > 0 ? 1 : (r < 0 ? -1 : 0));
    setValue(std::abs(r));
}

void SlidableController::runTo(qreal value, bool closingRun) {
    m_animation->stop();
    m_closing = closingRun;
    {
        // Setting the ends of a spent animation would report its old values.
        const QSignalBlocker quiet(m_animation);
        m_animation->setStartValue(m_value);
        m_animation->setEndValue(value);
        m_animation->setDuration(kMoveMs);
    }
    m_animation->start();
}

void SlidableController::openTo(qreal r) {
    if (m_closing) {
        return;
    }
    // runTo() takes only a size, so a shut row needs its side set first; an open row keeps its
    // side whatever the sign of r.
    if (m_value == 0) {
        setRatio(r < 0 ? -0.05 : 0.05);  // picks the side
    }
    runTo(std::abs(r), false);
}

void SlidableController::openCurrentActionPane() {
    if (actionPaneConfigurator != nullptr) {
        openTo(actionPaneConfigurator->extentRatio() * (m_direction < 0 ? -1 : 1));
    }
}

void SlidableController::close() {
    if (m_closing || (m_value == 0 && m_direction == 0)) {
        return;
    }
    runTo(0, true);
}

void SlidableController::setEndGesture(std::optional<SlidableEndGesture> gesture) {
    m_endGesture = gesture;
    if (actionPaneConfigurator != nullptr) {
        actionPaneConfigurator->handleEndGestureChanged();
    }
}

/*
 * Shows slides along a line of page positions that starts near 10000 and maps each position to an
 * item by modulo. Timer ticks start a page animation; its steps and the mouse drag both go through
 * setPosition, which reports a page change and lays out the slides in view. Slides are built when
 * first needed and dropped once out of range. Auto play begins with the first show, and a tick
 * makes no move while the carousel is covered, hidden or dragged.
 */
#include "ui/CarouselSlider.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVariantAnimation>

#include <cmath>

#include "core/theme/Curves.h"
#include "ui/NavRoute.h"

namespace {

qreal carouselEase(qreal t) {
    return Curves::cubic(0.4, 0, 0.2, 1, t);
}

}  // namespace

void CarouselSliderControllerImpl::bind(const CarouselState *state) {
    m_state = state;
    // Completed after m_state is set, so code waiting on ready() finds the state in place. The
    // pointer leads into the carousel and is valid only while that lives.
    m_ready.complete();
}

CarouselSlider::CarouselSlider(CarouselOptions options, int itemCount, ItemBuilder itemBuilder,
                               CarouselSliderControllerImpl *controller, QWidget *parent,
                               std::shared_ptr<TimerSource> timers)
    : QWidget(parent),
      m_options(std::move(options)),
      m_count(itemCount),
      m_builder(std::move(itemBuilder)),
      m_controller(controller),
      m_timers(timers ? std::move(timers)
                      : std::shared_ptr<TimerSource>(TimerSource::makeSystem())),
      m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("CarouselSlider"));
    setFixedHeight(qRound(m_options.height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_state.initialPage = m_options.initialPage;
    m_state.itemCount = m_count;
    m_position = CarouselState::realPage + m_options.initialPage;
    // Starting from the initial page keeps onPageChanged from firing for it.
    m_reportedPage = qRound(m_position);
    m_animation->setEasingCurve(Curves::easing(carouselEase));
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setPosition(v.toReal()); });
    if (m_controller) {
        m_controller->bind(&m_state);
    }
}

CarouselSlider::~CarouselSlider() {
    // The scheduled callback captures this, and the shared timer source may outlive the carousel,
    // so a pending tick has to be cancelled here.
    stopAutoPlay();
    m_animation->stop();
}

int CarouselSlider::itemIndexOf(int pagePosition, int itemCount) {
    if (itemCount <= 0) {
        return 0;
    }
    // A C++ remainder takes the sign of the dividend, so positions below 10000 need the count
    // added. With 3 items, position 10004 gives item 1, while 9999 gives -1 and so item 2.
    const int r = (pagePosition - CarouselState::realPage) % itemCount;
    return r < 0 ? r + itemCount : r;
}

QSize CarouselSlider::sizeHint() const {
    return {400, qRound(m_options.height)};
}

void CarouselSlider::setParams(CarouselOptions options, int itemCount, ItemBuilder itemBuilder) {
    m_options = std::move(options);
    m_count = itemCount;
    m_builder = std::move(itemBuilder);
    m_state.itemCount = itemCount;
    m_state.initialPage = m_options.initialPage;
    // Stopped before the reset, or its next step would overwrite the fresh position. The cached
    // slides came from the old builder and are all made anew.
    m_animation->stop();
    qDeleteAll(m_slides);
    m_slides.clear();
    m_position = CarouselState::realPage + m_options.initialPage;
    m_reportedPage = qRound(m_position);
    // A running timer keeps its due time, so frequent rebuilds do not hold back the next move.
    if (m_timer == 0) {
        startAutoPlay();
    }
    layoutSlides();
}

void CarouselSlider::startAutoPlay() {
    stopAutoPlay();
    if (!m_options.autoPlay) {
        return;
    }
    m_timer = m_timers->schedule(m_options.autoPlayInterval, [this] {
        // This handle has fired; clearing it keeps startAutoPlay from cancelling a spent timer.
        m_timer = 0;
        startAutoPlay();  // periodic: the next tick is due one interval after this one
        tick();
    });
}

void CarouselSlider::stopAutoPlay() {
    if (m_timer != 0) {
        m_timers->cancel(m_timer);
        m_timer = 0;
    }
}

void CarouselSlider::tick() {
    // Another screen above ours: the slides stay until we are on top again.
    const NavRoute *route = NavRoute::of(this);
    if ((route != nullptr && !route->isCurrent()) || !isVisible() || m_dragging) {
        return;
    }
    // Rounding first lets a slide show resting between pages settle on a whole one: from 10001.4
    // it moves to 10002.
    animateTo(qRound(m_position) + 1, m_options.autoPlayAnimationDuration);
}

void CarouselSlider::animateTo(int page, std::chrono::milliseconds duration) {
    m_animation->stop();
    {
        // Setting the ends of a spent animation would report its old values.
        const QSignalBlocker quiet(m_animation);
        m_animation->setStartValue(m_position);
        m_animation->setEndValue(qreal(page));
        m_animation->setDuration(int(duration.count()));
    }
    m_animation->start();
}

void CarouselSlider::setPosition(qreal position) {
    m_position = position;
    const int page = qRound(position);
    // Reported once per crossing of the halfway mark: moving from 10000 to 10001, the call comes
    // at 10000.5, not at the end of the animation.
    if (page != m_reportedPage) {
        m_reportedPage = page;
        if (m_options.onPageChanged) {
            m_options.onPageChanged(itemIndexOf(page, m_count),
                                    CarouselPageChangedReason::controller);
        }
    }
    layoutSlides();
}

// Returns the cached slide of a position, or builds and caches it. The cache goes by position, not
// item, so a single item can fill two neighbouring positions with separate widgets.
QWidget *CarouselSlider::slide(int pagePosition) {
    if (QWidget *made = m_slides.value(pagePosition)) {
        return made;
    }
    QWidget *made =
        m_builder ? m_builder(this, itemIndexOf(pagePosition, m_count), pagePosition) : nullptr;
    // A missing builder or a null result becomes an empty widget, so layoutSlides can use the
    // pointer unchecked.
    if (made == nullptr) {
        made = new QWidget(this);
    }
    made->setParent(this);
    m_slides.insert(pagePosition, made);
    return made;
}

void CarouselSlider::layoutSlides() {
    if (m_count <= 0) {
        return;
    }
    const int w = width();
    const int first = int(std::floor(m_position));
    // Only the pages in view (and the one being dragged in) are kept.
    for (auto it = m_slides.begin(); it != m_slides.end();) {
        // At position 10000.3 first is 10000, so 9999 to 10002 stay. The spare page on either side
        // saves a rebuild when the movement turns back.
        if (it.key() < first - 1 || it.key() > first + 2) {
            it.value()->deleteLater();
            it = m_slides.erase(it);
        } else {
            ++it;
        }
    }
    for (int page = first; page <= first + 1; ++page) {
        // With a width of 400 at position 10000.25, page 10000 sits at -100 and page 10001 at 300.
        const qreal offset = (page - m_position) * w;
        // At rest the next page lies exactly one width away, so it is hidden, or not even built,
        // until a move begins. A width of 0 also ends here for both pages.
        if (std::abs(offset) >= w) {
            if (QWidget *far = m_slides.value(page)) {
                far->hide();
            }
            continue;
        }
        // Each slide is as high as the carousel; it places its own content in that.
        QWidget *s = slide(page);
        s->setGeometry(qRound(offset), 0, w, height());
        s->show();
    }
}

void CarouselSlider::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutSlides();
}

void CarouselSlider::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Hiding does not stop the timer, so later shows need no new start.
    if (!m_shownOnce) {
        m_shownOnce = true;
        startAutoPlay();
    }
    layoutSlides();
}

void CarouselSlider::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_options.pauseAutoPlayOnTouch) {
        stopAutoPlay();
    }
    // Halts the move where it is, so the drag picks up from the position on screen.
    m_animation->stop();
    m_dragging = true;
    m_dragStartX = event->position().x();
    m_dragStartPosition = m_position;
}

void CarouselSlider::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragging && width() > 0) {
        // Dragging left raises the position: 100 pixels on a width of 400 add 0.25. Measuring from
        // the press point avoids adding up rounding errors from event to event.
        setPosition(m_dragStartPosition - (event->position().x() - m_dragStartX) / width());
    }
}

void CarouselSlider::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = false;
    if (m_options.pageSnapping) {
        // Goes to the nearest page: a release at 10000.4 returns to 10000, one at 10000.6 goes on
        // to 10001.
        animateTo(qRound(m_position), std::chrono::milliseconds(300));
    }
    // The next automatic move comes a full interval after the touch.
    if (m_options.pauseAutoPlayOnTouch) {
        startAutoPlay();
    }
}

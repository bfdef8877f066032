#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "core/async/OneShotSignal.h"
#include "core/async/TimerSource.h"

class QVariantAnimation;

enum class CarouselPageChangedReason { timed, manual, controller };
enum class CenterPageEnlargeStrategy { scale, height, zoom };

// The carousel's settings. Its behaviour follows the one set the sign-in screen uses;
// the other fields are carried for callers that read them.
struct CarouselOptions {
    qreal height = 340;
    qreal viewportFraction = 1;
    int initialPage = 0;
    bool enableInfiniteScroll = true;
    bool reverse = false;
    bool autoPlay = true;
    std::chrono::milliseconds autoPlayInterval{4000};
    std::chrono::milliseconds autoPlayAnimationDuration{800};
    bool enlargeCenterPage = false;
    CenterPageEnlargeStrategy enlargeStrategy = CenterPageEnlargeStrategy::scale;
    qreal enlargeFactor = 0.3;
    std::function<void(int index, CarouselPageChangedReason reason)> onPageChanged{};
    bool pageSnapping = true;
    bool pauseAutoPlayOnTouch = true;
    bool pauseAutoPlayOnManualNavigate = false;
    bool disableCenter = false;
    bool padEnds = true;
};

// What the carousel shares with its controller.
struct CarouselState {
    static constexpr int realPage = 10000;
    int initialPage = 0;
    int itemCount = 0;
};

// The caller's handle on a carousel: ready once the carousel has bound its state.
class CarouselSliderControllerImpl final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CarouselSliderControllerImpl)
public:
    explicit CarouselSliderControllerImpl(QObject *parent = nullptr) : QObject(parent) {}

    OneShotSignal &ready() { return m_ready; }
    const CarouselState *state() const { return m_state; }
    void bind(const CarouselState *state);

private:
    OneShotSignal m_ready;
    const CarouselState *m_state = nullptr;
};

// A horizontally paging slide show without ends that moves on by itself every
// interval, pausing while it is pressed and while another route covers its own.
class CarouselSlider final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CarouselSlider)
public:
    // Makes the slide of an item for a page position; parent is where it lives.
    using ItemBuilder = std::function<QWidget *(QWidget *parent, int index, int pagePosition)>;

    CarouselSlider(CarouselOptions options, int itemCount, ItemBuilder itemBuilder,
                   CarouselSliderControllerImpl *controller = nullptr, QWidget *parent = nullptr,
                   std::shared_ptr<TimerSource> timers = {});
    ~CarouselSlider() override;

    // The item shown at a page position: (p - 10000) mod the item count.
    static int itemIndexOf(int pagePosition, int itemCount);

    qreal position() const { return m_position; }
    int currentPage() const { return qRound(m_position); }
    bool autoPlayRunning() const { return m_timer != 0; }
    // The move to the next page, for tests to finish at once.
    QVariantAnimation *pageAnimation() const { return m_animation; }
    // The parent's rebuild: a fresh page position at the real page, and auto play
    // again when it was not running.
    void setParams(CarouselOptions options, int itemCount, ItemBuilder itemBuilder);
    QWidget *slideAt(int pagePosition) const { return m_slides.value(pagePosition); }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void startAutoPlay();
    void stopAutoPlay();
    void tick();
    void setPosition(qreal position);
    void animateTo(int page, std::chrono::milliseconds duration);
    void layoutSlides();
    QWidget *slide(int pagePosition);

    CarouselOptions m_options;
    int m_count;
    ItemBuilder m_builder;
    QPointer<CarouselSliderControllerImpl> m_controller;
    CarouselState m_state;
    std::shared_ptr<TimerSource> m_timers;
    TimerSource::Handle m_timer = 0;
    qreal m_position = CarouselState::realPage;
    int m_reportedPage = CarouselState::realPage;
    QVariantAnimation *m_animation;
    QHash<int, QWidget *> m_slides;
    bool m_dragging = false;
    qreal m_dragStartX = 0;
    qreal m_dragStartPosition = 0;
    bool m_shownOnce = false;
};

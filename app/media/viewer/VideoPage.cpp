/*
 * Paints a black page and lays two icon circles over it in one transparent layer. The layer
 * carries a single opacity effect, so one animation fades both circles together. A click flips
 * m_shown and starts the fade; a resize places the layer and the circles by hand, as no layout
 * manages them.
 */
#include "media/viewer/VideoPage.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include "components/MaterialIcon.h"

namespace {

// A translucent black circle holding one white icon.
class ControlCircle final : public QWidget {
public:
    ControlCircle(const QString &icon, int side, int iconSize, QWidget *parent) : QWidget(parent) {
        setFixedSize(side, side);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new MaterialIcon(icon, iconSize, Qt::white, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 115));
        p.drawEllipse(rect());
    }
};

}  // namespace

VideoPage::VideoPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("VideoPage"));
    m_controls = new QWidget(this);
    // Lets a click on a circle through to the page, so it toggles the controls like a click
    // anywhere else.
    m_controls->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_play = new ControlCircle(QStringLiteral("play_arrow"), 64, 36, m_controls);
    m_play->setObjectName(QStringLiteral("VideoPlay"));
    m_mute = new ControlCircle(QStringLiteral("volume_up"), 32, 20, m_controls);
    m_mute->setObjectName(QStringLiteral("VideoMute"));
    m_fade = new QGraphicsOpacityEffect(m_controls);
    m_fade->setOpacity(1);
    m_controls->setGraphicsEffect(m_fade);
    m_animation = new QPropertyAnimation(m_fade, "opacity", this);
    m_animation->setDuration(200);
}

void VideoPage::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), Qt::black);
}

void VideoPage::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        return;
    }
    // Holds the state being faded to, so controlsShown() changes at the click and not when the
    // fade ends.
    m_shown = !m_shown;
    m_animation->stop();
    // Starting from the present opacity avoids a jump when a click interrupts a fade: hiding
    // stopped at 0.4 turns into showing from 0.4 to 1.
    m_animation->setStartValue(m_fade->opacity());
    m_animation->setEndValue(m_shown ? 1.0 : 0.0);
    m_animation->start();
}

void VideoPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_controls->setGeometry(rect());
    // On a page of 400x300 the play circle of 64 goes to (168, 118), and the mute circle of 32 to
    // (360, 8).
    m_play->move((width() - m_play->width()) / 2, (height() - m_play->height()) / 2);
    m_mute->move(width() - 8 - m_mute->width(), 8);
}

/*
 * Supplies the working parts of a two-pane shell: stacked layers, the width rule for the master
 * pane, a drag handle, a back swipe from the left edge and the detail side. The handle and the
 * swipe keep no layout state; they turn pointer events into callbacks and leave the reaction to
 * their owner. The detail side mirrors the panel navigation stack into a layer stack, or shows a
 * placeholder when there is nothing to stack. Its pages are borrowed from that stack, so they must
 * be given back before the panel dies.
 */
#include "home/ShellPanes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "ui/PanelNavigationProvider.h"

LayerStack::LayerStack(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LayerStack"));
}

// The list runs from bottom to top, since each raise() puts its layer over those before it.
// Visibility is set last because setParent() hides a widget. Children that are not in the list
// keep their parent and visibility.
void LayerStack::setLayers(const QList<QPair<QWidget *, bool>> &layers) {
    for (const auto &[layer, visible] : layers) {
        if (layer->parentWidget() != this) {
            layer->setParent(this);
        }
        layer->setGeometry(rect());
        layer->raise();
        layer->setVisible(visible);
    }
}

void LayerStack::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    for (QObject *child : children()) {
        // Hidden layers are resized too, so they fit when they are shown later. Child objects that
        // are no widgets, and dialogs parented here, are left out.
        if (auto *layer = qobject_cast<QWidget *>(child); layer != nullptr && !layer->isWindow()) {
            layer->setGeometry(rect());
        }
    }
}

// Never falls below minMaster, which clamp() relies on: qBound needs a maximum no smaller than its
// minimum. In a body too narrow for both panes the master keeps its minimum and the detail gets
// less than minDetail.
qreal PaneWidths::upperBound(qreal bodyWidth) {
    return qMax(bodyWidth - minDetail, minMaster);
}

qreal PaneWidths::clamp(qreal width, qreal bodyWidth) {
    return qBound(minMaster, width, upperBound(bodyWidth));
}

qreal PaneWidths::master(qreal bodyWidth, std::optional<qreal> stored,
                         std::optional<qreal> fixedDetail) {
    // A stored width wins over a fixed detail width, and that over the 36 % share. For a body of
    // 1000 with nothing stored this gives 360, or 600 with a fixed detail of 400, before clamping.
    const qreal wanted = stored        ? *stored
                         : fixedDetail ? bodyWidth - *fixedDetail
                                       : bodyWidth * 0.36;
    return clamp(wanted, bodyWidth);
}

ResizeHandle::ResizeHandle(std::function<void(qreal)> onDrag, QWidget *parent)
    : QWidget(parent), m_onDrag(std::move(onDrag)) {
    setObjectName(QStringLiteral("ResizeHandle"));
    setFixedWidth(int(PaneWidths::handle));
    setCursor(Qt::SizeHorCursor);
}

void ResizeHandle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
    const QRectF grip(QPointF((width() - 14) / 2.0, (height() - 46) / 2.0), QSizeF(14, 46));
    // A soft shadow: a few widening, fading outlines under the grip.
    for (int i = 3; i >= 1; --i) {
        QColor shade(0, 0, 0, 14 * (4 - i));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(grip.adjusted(-i, -i + 1, i, i + 1), 8 + i, 8 + i);
    }
    painter.setBrush(HexColor(appPrimaryColor));
    painter.drawRoundedRect(grip, 8, 8);
    // The drag indicator: two rows of dots.
    painter.setBrush(Qt::white);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 2; ++col) {
            painter.drawEllipse(
                QPointF(grip.center().x() - 2.5 + col * 5, grip.center().y() - 6 + row * 6), 1.4,
                1.4);
        }
    }
}

// m_lastX holds a value only during a drag. Global positions are used because the handle may move
// under the pointer while the panes are resized, which would distort local ones.
void ResizeHandle::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_lastX = event->globalPosition().x();
    }
    event->accept();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent *event) {
    if (!m_lastX) {
        return;
    }
    const qreal x = event->globalPosition().x();
    const qreal dx = x - *m_lastX;
    // Each step is measured from the previous event, so the callback receives small signed moves,
    // positive to the right, and not the distance from the press.
    m_lastX = x;
    if (dx != 0 && m_onDrag) {
        m_onDrag(dx);
    }
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent *event) {
    m_lastX.reset();
    event->accept();
}

EdgeSwipeBackDetector::EdgeSwipeBackDetector(std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_onBack(std::move(onBack)), m_layers(new LayerStack(this)) {
    setObjectName(QStringLiteral("EdgeSwipeBackDetector"));
    m_clock.start();
}

EdgeSwipeBackDetector::~EdgeSwipeBackDetector() {
    if (m_enabled) {
        qApp->removeEventFilter(this);
    }
}

// Turning the swipe off midway also drops what was tracked, so a later release cannot trigger a
// back step.
void EdgeSwipeBackDetector::setSwipeEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    // The application's filter sees the pointer before the screens below take it.
    if (enabled) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        forget();
    }
}

void EdgeSwipeBackDetector::forget() {
    m_tracking = false;
    m_distance = 0;
    m_lastX.reset();
    m_recent.clear();
}

void EdgeSwipeBackDetector::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_layers->setGeometry(rect());
}

// Only watches: no event is consumed here, so the screens below still get their clicks and drags.
// A press within edgeWidth starts tracking, moves add up distance and samples, and the release
// decides.
bool EdgeSwipeBackDetector::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (!m_enabled || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                       type != QEvent::MouseButtonRelease)) {
        return QWidget::eventFilter(watched, event);
    }
    auto *target = qobject_cast<QWidget *>(watched);
    // The filter sees the events of the whole application. Those for other widgets, for separate
    // windows and for objects that are no widgets are passed over.
    if (target == nullptr || (target != this && !isAncestorOf(target)) || target->isWindow()) {
        return QWidget::eventFilter(watched, event);
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const qreal x = mapFromGlobal(mouse->globalPosition()).x();
    const bool pressed = type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton;
    // The time source is chosen at the press and kept until the next one, because event timestamps
    // and m_clock have different zero points and must not mix within one swipe.
    if (pressed) {
        m_eventTimes = mouse->timestamp() != 0;
    }
    const qint64 now = m_eventTimes ? qint64(mouse->timestamp()) : m_clock.elapsed();
    // A pointer event reaches the filter once per widget it propagates to: only a change
    // of position counts.
    if (pressed) {
        forget();
        m_tracking = x <= edgeWidth;
        m_lastX = x;
        m_recent.append({now, x});
    } else if (type == QEvent::MouseMove && m_lastX && x != *m_lastX) {
        if (m_tracking) {
            m_distance += x - *m_lastX;
            m_recent.append({now, x});
            // The speed is read over the last 100 ms, from the sample just before them.
            while (m_recent.size() > 2 && now - m_recent.at(1).first > 100) {
                m_recent.removeFirst();
            }
        }
        m_lastX = x;
    } else if (type == QEvent::MouseButtonRelease && m_lastX) {
        qreal speed = 0;
        // A pointer held still for over 100 ms before the release has no speed, so only the
        // distance counts. Otherwise 60 px in 80 ms gives 750 px per second; the minimum of 1 ms
        // prevents a division by zero.
        if (m_recent.size() > 1 && now - m_recent.last().first <= 100) {
            const auto &[fromAt, fromX] = m_recent.first();
            const auto &[toAt, toX] = m_recent.last();
            speed = (toX - fromX) * 1000.0 / qreal(qMax<qint64>(1, toAt - fromAt));
        }
        const bool goBack = m_tracking && (speed > minSpeed || m_distance > minDistance);
        // Cleared before the callback, so a reaction that leads back into this filter finds no
        // swipe in progress.
        forget();
        if (goBack && m_onBack) {
            m_onBack();
        }
    }
    return QWidget::eventFilter(watched, event);
}

RightPanel::RightPanel(bool showPages, QWidget *parent)
    : QWidget(parent),
      m_showPages(showPages),
      m_empty(new QWidget(this)),
      m_pages(new LayerStack(this)) {
    setObjectName(QStringLiteral("RightPanel"));
    auto *column = new QVBoxLayout(m_empty);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);
    column->addStretch(1);
    m_picture = new QWidget(m_empty);
    m_picture->setObjectName(QStringLiteral("RightPanelPicture"));
    column->addWidget(m_picture);
    // The ink follows the theme; the heading's is the default one.
    auto *title = new Regular(heading(), 22, {.fontWeight = 600});
    title->setObjectName(QStringLiteral("RightPanelHeading"));
    column->addWidget(title);
    const auto bodyLook = [] {
        return RegularParams{.color =
                                 appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#676767")};
    };
    auto *body = new Regular(text(), 12, bodyLook());
    body->followTheme([bodyLook] { return Regular::styleOf(12, bodyLook()); });
    body->setObjectName(QStringLiteral("RightPanelText"));
    column->addWidget(body);
    column->addStretch(1);
    // Without pages the panel never listens to the stack, and rebuild() always ends at the
    // placeholder.
    if (m_showPages) {
        connect(appContainer().read(panelNavProvider), &PanelNavigationProvider::changed, this,
                &RightPanel::rebuild);
    }
    rebuild();
}

RightPanel::~RightPanel() {
    // The pages belong to the panel stack: hand them back before this panel goes.
    for (const QPointer<QWidget> &page : std::as_const(m_shown)) {
        // Skips a page that has been destroyed or has moved to another parent since the last
        // rebuild. The others would be deleted along with m_pages if they stayed its children.
        if (page && page->parentWidget() == m_pages) {
            page->hide();
            page->setParent(nullptr);
        }
    }
}

QString RightPanel::heading() {
    return QStringLiteral("Keep Your Business in Sync Connect");
}

QString RightPanel::text() {
    return QStringLiteral(
        "your billing software to manage sales, purchases, and expenses seamlessly. We "
        "recommend a stable internet connection to keep your business data up to date.");
}

// Every live page is kept visible and the later ones cover the earlier. m_shown remembers them for
// the destructor, as weak pointers because the panel does not own them.
void RightPanel::rebuild() {
    QList<PanelPage> stack;
    if (m_showPages) {
        stack = appContainer().read(panelNavProvider)->stack();
    }
    QList<QPair<QWidget *, bool>> layers;
    QList<QPointer<QWidget>> shown;
    for (const PanelPage &page : std::as_const(stack)) {
        if (page.screen) {
            layers.append({page.screen.data(), true});
            shown.append(page.screen);
        }
    }
    m_shown = shown;
    m_pages->setLayers(layers);
    m_pages->setVisible(!layers.isEmpty());
    m_empty->setVisible(layers.isEmpty());
}

void RightPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_empty->setGeometry(rect());
    m_pages->setGeometry(rect());
    // The slot takes 40 % of the height within 80 to 320: a height of 600 gives 240, and 1000
    // gives 320 instead of 400.
    m_picture->setFixedHeight(int(qBound(80.0, height() * 0.4, 320.0)));
}

void RightPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(Qt::black) : QColor(Qt::white));
    if (!m_empty->isVisible()) {
        return;
    }
    QSvgRenderer picture(AppPaths::asset(QStringLiteral("svg/emptypicture.svg")));
    if (picture.isValid()) {
        // m_picture only reserves room in the column; the panel itself draws the image there, so
        // the slot is mapped into panel coordinates. The image keeps its proportions, centred
        // across and aligned to the slot's top.
        const QRect slot(m_picture->mapTo(this, QPoint(0, 0)), m_picture->size());
        QSizeF size = picture.defaultSize();
        size.scale(slot.size(), Qt::KeepAspectRatio);
        const QRectF target(QPointF(slot.center().x() - size.width() / 2.0, slot.top()), size);
        picture.render(&painter, target);
    }
}

/*
 * Lays out either the caller's widget or a prompt, chosen once in the constructor by whether a
 * child was given, and paints a fill and a dashed frame behind it. That same choice sets the
 * default height, the size hint, the fill and the weight of the dashes. A release inside the box
 * runs onTap.
 */
#include "components/DotedContainer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "components/DashedBorderPainter.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "core/theme/HexColor.h"

DotedContainer::DotedContainer(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params)) {
    setObjectName(QStringLiteral("DotedContainer"));
    const bool content = m_params.child != nullptr;
    setFixedHeight(qRound(m_params.height.value_or(content ? 180 : 150)));
    if (m_params.width) {
        setFixedWidth(qRound(*m_params.width));
    } else if (!content) {
        // As wide as the screen; a layout narrower than that clips it.
        const QScreen *screen = QGuiApplication::primaryScreen();
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Only a starting size, with 400 used when there is no screen; the expanding policy and
        // the minimum of 0 let a layout change it.
        resize(screen ? screen->geometry().width() : 400, height());
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    auto *column = new QVBoxLayout(this);
    if (content) {
        column->setContentsMargins(0, 0, 0, 0);
        // Adding the widget to the layout makes this box its parent, and so its owner.
        column->addWidget(m_params.child, 0, Qt::AlignCenter);
        return;
    }
    column->setContentsMargins(10, 5, 10, 5);
    column->setSpacing(0);
    // This stretch and the one at the end keep the prompt centred vertically.
    column->addStretch(1);
    const bool hasIcon = m_params.picture != nullptr || !m_params.icon.isEmpty();
    // A picture wins when both a picture and an icon are given.
    if (m_params.picture != nullptr) {
        column->addWidget(m_params.picture, 0, Qt::AlignHCenter);
    } else if (!m_params.icon.isEmpty()) {
        column->addWidget(
            new MaterialIcon(m_params.icon, m_params.iconSize, HexColor(m_params.iconColor), this),
            0, Qt::AlignHCenter);
    }
    if (hasIcon) {
        column->addSpacing(6);
    }
    if (!m_params.title.isEmpty()) {
        column->addWidget(new Regular(m_params.title, m_params.titleSize,
                                      {.color = m_params.titleColor, .fontWeight = 500}, this));
    }
    if (!m_params.subtitle.isEmpty()) {
        column->addSpacing(6);
        column->addWidget(
            new Regular(m_params.subtitle, 10, {.color = m_params.subtitleColor}, this));
    }
    // An otherwise empty prompt would show only a frame, so it gets a default text.
    if (!hasIcon && m_params.title.isEmpty() && m_params.subtitle.isEmpty()) {
        column->addWidget(new Regular(QStringLiteral("Tap here"), 12,
                                      {.color = QStringLiteral("#757575")}, this));
    }
    column->addStretch(1);
}

QSize DotedContainer::sizeHint() const {
    const int w = m_params.width ? qRound(*m_params.width) : (showsPrompt() ? 400 : 200);
    // The height was fixed in the constructor, so the hint repeats it.
    return {w, height()};
}

void DotedContainer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool content = m_params.child != nullptr;
    // The caller's colour comes first. Without one, the prompt gets a light fill and content gets
    // none, which lets the parent's background show through.
    const std::optional<QColor> fill =
        m_params.backgroundColor
            ? m_params.backgroundColor
            : (content ? std::nullopt : std::optional<QColor>(QColor(0xFA, 0xFA, 0xFA)));
    if (fill) {
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), m_params.radius, m_params.radius);
        painter.fillPath(box, *fill);
    }
    // Painted after the fill, which covers the full box and would otherwise hide the dashes.
    DashedBorderPainter(m_params.dashColor, content ? 1.8 : 1.6, content ? 7 : 6, 4,
                        m_params.radius)
        .paint(painter, size());
}

void DotedContainer::mouseReleaseEvent(QMouseEvent *event) {
    // Releasing outside the box cancels the tap.
    if (rect().contains(event->position().toPoint()) && m_params.onTap) {
        m_params.onTap();
    }
}

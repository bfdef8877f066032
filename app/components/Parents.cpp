#include "components/Parents.h"

#include <QEvent>
#include <QVBoxLayout>

Parents::Parents(QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("Parents"));
    // Qt folds the safe area into the contents margins; the layout takes the whole
    // rect instead and gets back only the side insets.
    setAttribute(Qt::WA_LayoutOnEntireRect);
    m_layout->setSpacing(0);
    if (child != nullptr) {
        m_layout->addWidget(child);
    }
    applyInsets();
}

bool Parents::event(QEvent *event) {
    switch (event->type()) {
        case QEvent::ContentsRectChange:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            applyInsets();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void Parents::applyInsets() {
    // Our own margins stay zero, so the contents margins are the safe area here.
    const QMargins safe = contentsMargins();
    const QMargins sides(safe.left(), 0, safe.right(), 0);
    if (m_layout->contentsMargins() != sides) {
        m_layout->setContentsMargins(sides);
    }
}

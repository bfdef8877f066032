#include "engine/EngineView.h"

#include <QVBoxLayout>

#include "engine/FirstPaintTrace.h"

namespace engine {

EngineView::EngineView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("engineView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
}

void EngineView::setContent(QWidget *content) {
    if (m_content == content) {
        return;
    }
    if (m_content) {
        // Out of the layout at once: until it is deleted it would share the view with the
        // new content for a frame.
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        layout()->addWidget(content);
        FirstPaintTrace::watch(content);
        content->show();
    }
}

}  // namespace engine

#pragma once

#include <QPointer>
#include <QWidget>

#include "engine/EngineExport.h"

namespace engine {

// The host view the application draws into: it fills the main window's client
// area and holds the application's root widget.
class TANDIRO_ENGINE_EXPORT EngineView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineView)
public:
    explicit EngineView(QWidget *parent = nullptr);

    // Takes ownership; the previous content is destroyed.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content.data(); }

private:
    QPointer<QWidget> m_content;
};

}  // namespace engine

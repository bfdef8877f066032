#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// A debug page with every shared component in its states, in the palette of the
// moment; its own button switches between light and dark.
class ComponentGallery final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComponentGallery)
public:
    explicit ComponentGallery(QWidget *parent = nullptr);

    static QString routeName() { return QStringLiteral("/component-gallery"); }
    static QString commandLineSwitch() { return QStringLiteral("--component-gallery"); }

    // The page's whole content, taller than the window; sections are named
    // "gallery_<section>".
    QWidget *content() const { return m_content; }
    // Builds the content again from the palette of the moment.
    void rebuild();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
};

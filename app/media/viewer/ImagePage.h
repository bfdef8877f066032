#pragma once

#include <QGraphicsView>
#include <QImage>

class QGraphicsPixmapItem;
class MaterialIcon;

// A picture at a web address (through the shared picture cache), zoomable from half the
// scale that fits it into the page to four times the scale that covers the page. Without
// an address it shows the "no item" picture; a picture that fails shows a broken-image
// icon.
class ImagePage final : public QGraphicsView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImagePage)
public:
    enum class State { Loading, Loaded, Failed };

    ImagePage(const QString &url, int position, QWidget *parent = nullptr);

    State state() const { return m_state; }
    QString transitionTag() const { return m_tag; }
    qreal zoom() const { return m_scale; }
    qreal fitScale() const;
    qreal coverScale() const;
    // Zooms by factor around the page's centre, held within the limits.
    void zoomBy(qreal factor);
    // Whether the picture is larger than the page, so a drag pans it instead of paging.
    bool isZoomedIn() const;

Q_SIGNALS:
    void stateChanged(ImagePage::State state);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setPicture(const QImage &image);
    void fail();
    void applyScale(qreal scale);

    QString m_tag;
    State m_state = State::Loading;
    QGraphicsPixmapItem *m_item = nullptr;
    MaterialIcon *m_broken = nullptr;
    QImage m_image;
    qreal m_scale = 1;
    bool m_fitted = false;  // still at the fitting scale: follows the page's size
};

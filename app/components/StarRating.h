#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// Five stars set by a tap or a horizontal drag in half steps, with a caption naming
// the rating. The caller keeps the rating and sets it back.
class StarRating final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StarRating)
public:
    StarRating(qreal rating, std::function<void(qreal)> onRatingChanged, QWidget *parent = nullptr,
               QColor color = QColor(0xFF, 0x98, 0x00), qreal size = 40);

    void setRating(qreal rating);
    qreal rating() const { return m_rating; }
    // "full", "half" or "empty" for star k (1 to 5).
    QString starKind(int k) const;
    QString caption() const { return captionFor(m_rating); }
    static QString captionFor(qreal rating);
    // The rating a touch at x gives on a row `width` wide.
    static qreal ratingAt(qreal x, qreal width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void updateRating(qreal x);

    qreal m_rating;
    std::function<void(qreal)> m_onRatingChanged;
    QColor m_color;
    qreal m_size;
};

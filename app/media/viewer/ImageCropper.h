#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <optional>

#include "core/async/Completion.h"

class QRubberBand;

// The picture fitted on black with the area to keep marked by a rubber band: a drag draws
// a new area, "Crop" writes a cropped copy into the temporary folder. The file itself is
// never changed.
class ImageCropper final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageCropper)
public:
    // On the navigator holding context; done gets the copy's path, an empty text when the
    // copy could not be made, or none when the user went back.
    static void open(QWidget *context, const QString &file,
                     Completion<std::optional<QString>> done);

    ImageCropper(const QString &file, QWidget *parent = nullptr);

    bool hasPicture() const { return !m_image.isNull(); }
    // The picture as shown, and the kept area in the picture's own pixels.
    QRectF pictureRect() const;
    QRect selection() const { return m_selection; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPoint toImage(const QPointF &point) const;
    void placeBand();
    void crop();

    QString m_file;
    QImage m_image;
    QRect m_selection;  // in the picture's pixels
    QPoint m_anchor;
    bool m_dragging = false;
    bool m_cropping = false;
    QRubberBand *m_band;
    QWidget *m_buttons;
};

#pragma once

#include <QImage>
#include <QWidget>

#include "labels/LabelDesign.h"
#include "models/rules/Json.h"

// One label drawn for the screen: the design read from its JSON form and filled with one
// product's values, at the printer's resolution, stretched into a white box of the label's
// proportions without smoothing, so it looks as it will print. A spinner until the first
// picture; a design that cannot be read or drawn says so in the box instead.
class LabelImagePreview final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelImagePreview)
public:
    LabelImagePreview(rules::Json design, LabelData values, int dotsPerMm,
                      QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    // Why no picture came, once that is known; empty while drawing or when drawn.
    const QString &failure() const { return m_failure; }
    // Width over height of the box: the design's W and H, 50 and 25 when either is missing.
    qreal aspect() const { return m_aspect; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void rendered();
    void failed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void fail(const QString &why);

    rules::Json m_design;
    LabelData m_data;
    int m_dpm;
    qreal m_aspect = 2;
    QImage m_image;
    QString m_failure;
};

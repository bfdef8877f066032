#pragma once

#include <QImage>
#include <QWidget>

// A local picture file in a circle of diameter 100.
class Circularimage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Circularimage)
public:
    explicit Circularimage(const QString &file, QWidget *parent = nullptr);

    bool hasPicture() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

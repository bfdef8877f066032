#pragma once

#include <QWidget>

// The card of every report section: the child in a box with rounded corners, white (dark
// slate in the dark palette) with a thin grey shadow line.
class SectionCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionCard)
public:
    explicit SectionCard(QWidget *child, int padding = 12, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

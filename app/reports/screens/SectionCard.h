#pragma once

#include <QWidget>

// The card of every report section: the child in a box with rounded corners, white (dark
// slate in the dark palette) with a thin grey shadow line.
class SectionCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionCard)
public:
    explicit SectionCard(QWidget *child, int padding = 12, QWidget *parent = nullptr);

    // The card paints the ground (`ground()`, the colour of what it stands on) under its
    // corners and rounded border itself and covers its whole rect, so the ground's paint
    // leaves it out: in a list of cards the ground is filled between them only.
    void standOn(QColor (*ground)());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor (*m_ground)() = nullptr;
};

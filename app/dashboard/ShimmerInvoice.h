#pragma once

#include <QWidget>

class QVariantAnimation;

// The grey skeleton that stands in for the dashboard while its data loads: cards,
// a large block, bill rows and party rows under a light band that sweeps from left to
// right every 1200 ms for as long as it is shown.
class ShimmerInvoice final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShimmerInvoice)
public:
    explicit ShimmerInvoice(QWidget *parent = nullptr);

    // 0 to 1: where the band stands across the page.
    QVariantAnimation *animation() const { return m_sweep; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_sweep;
};

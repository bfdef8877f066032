#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QStackedLayout;
class QVariantAnimation;

// While enabled, a fixed skeleton of ten grey rows with a light band sweeping across
// it in place of the child; otherwise the child unchanged. Screens wrap their real
// content in it and switch the flag while they load.
class Shimmer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Shimmer)
public:
    static constexpr int rowCount = 10;
    static constexpr QRgb baseColor = 0xFFE0E0E0;
    static constexpr QRgb highlightColor = 0xFFF5F5F5;
    static constexpr QRgb dividerColor = 0xFFEEEEEE;
    static constexpr int rowHeight = 72;

    Shimmer(QWidget *child, bool enabled, QWidget *parent = nullptr, int durationMs = 1200);

    QWidget *child() const { return m_child.data(); }
    bool isShimmerEnabled() const { return m_enabled; }
    // Switching off shows the child at once and stops the sweep; switching on again
    // goes on from where the sweep stood.
    void setShimmerEnabled(bool enabled);
    void setDuration(int durationMs);
    bool isSweeping() const;
    // Where the band stands, -2 (wholly left of the rows) to 2 (wholly right).
    qreal sweepValue() const;
    QVariantAnimation *animation() const { return m_animation; }
    QWidget *skeleton() const { return m_skeleton; }

private:
    QPointer<QWidget> m_child;
    QWidget *m_skeleton;
    QStackedLayout *m_stack;
    QVariantAnimation *m_animation;
    bool m_enabled;
};

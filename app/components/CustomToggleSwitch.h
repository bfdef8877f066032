#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

// The optional settings of a CustomToggleSwitch.
struct CustomToggleSwitchParams {
    std::optional<bool> value{};  // given: the switch shows it (controlled)
    std::function<void(bool)> onChanged{};
    QColor activeColor{0x21, 0x96, 0xF3};
    QColor inactiveColor{0xBD, 0xBD, 0xBD};
    qreal thumbWidth = 23;
    qreal thumbHeight = 23;
    qreal width = 54;
    qreal height = 30;
};

// An animated on/off switch that follows the caller's value or keeps its own.
class CustomToggleSwitch final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomToggleSwitch)
public:
    using Params = CustomToggleSwitchParams;
    CustomToggleSwitch(bool initialValue, Params params = {}, QWidget *parent = nullptr);

    // The caller's rebuild with new settings.
    void setParams(bool initialValue, Params params);
    bool currentValue() const { return m_params.value.value_or(m_isOn); }
    bool isControlled() const { return m_params.value.has_value(); }
    // The thumb's travel, 0 (off) to 1 (on); animated over 280 ms.
    QVariantAnimation *animation() const { return m_animation; }
    QColor trackColor() const;
    void toggle();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void animateToValue();

    bool m_initial;
    Params m_params;
    bool m_isOn;
    qreal m_position;
    QVariantAnimation *m_animation;
};

#pragma once

#include <QCheckBox>
#include <QColor>

// An on/off switch that is a check box to its callers and tests (checked, toggled, a click
// anywhere on it), drawn as a rounded track with a round knob that sits left when off and
// right when on.
class SwitchCheckBox final : public QCheckBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SwitchCheckBox)
public:
    explicit SwitchCheckBox(QWidget *parent = nullptr, QColor onColor = QColor(0x43, 0xA0, 0x47),
                            QColor offColor = QColor(0xBD, 0xBD, 0xBD));

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QColor m_on;
    QColor m_off;
};

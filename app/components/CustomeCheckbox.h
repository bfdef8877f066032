#pragma once

#include <QWidget>

#include <functional>

// A check box with a label; its value is always the caller's.
class CustomeCheckbox final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomeCheckbox)
public:
    CustomeCheckbox(bool value, const QString &label, std::function<void(bool)> onChanged = {},
                    QWidget *parent = nullptr);

    bool value() const { return m_value; }
    // The caller's new value, shown at once.
    void setValue(bool value);
    QWidget *box() const { return m_box; }
    QWidget *labelWidget() const { return m_label; }

private:
    bool m_value;
    std::function<void(bool)> m_onChanged;
    QWidget *m_box;
    QWidget *m_label = nullptr;
};

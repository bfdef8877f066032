#pragma once

#include <QWidget>

#include <functional>

// The promotional card: a lead text, a phrase in bold and a tail, over a button with a
// forward arrow, on a pale blue gradient.
class EnterCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EnterCard)
public:
    EnterCard(const QString &lead, const QString &phrase, const QString &tail,
              const QString &buttonLabel, std::function<void()> onTap, QWidget *parent = nullptr);

    // The card both pages show; its button does nothing yet.
    static EnterCard *website(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

// A kitchen card's rule and lines, drawn by one widget instead of a label each: a screen of
// new cards polishes, measures and paints a few widgets a card, not a dozen. Each line wraps
// and takes the height a wrapped label of its font would; the shaped lines are shared with
// the other cards that show the same dish.
class KitchenTicketLines final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitchenTicketLines)
public:
    struct Look {
        int pixelSize = 12;
        QColor ink;
        QColor rule;
        int gap = 8;      // below the rule
        int spacing = 6;  // below each line
    };
    KitchenTicketLines(const QStringList &lines, const Look &look, QWidget *parent = nullptr);

    const QStringList &lines() const { return m_lines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int lineHeight(const QString &line, int width) const;

    QStringList m_lines;
    Look m_look;
};

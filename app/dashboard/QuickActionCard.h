#pragma once

#include <QWidget>

#include <functional>

// One quick-action tile: the icon in a tinted box over its label; a tap anywhere runs
// the action. Its size is set by the grid.
class QuickActionCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickActionCard)
public:
    // icon: a glyph of the standard icon font.
    QuickActionCard(QChar icon, const QString &label, std::function<void()> onTap,
                    QWidget *parent = nullptr);

    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QChar m_icon;
    QString m_label;
    std::function<void()> m_onTap;
};

// The wide first tile that starts a sale: the primary colour, the "fastbilling" pill and
// a receipt icon at its top, "newinvoice" and "touchposcounter" at its bottom.
class NewInvoiceTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewInvoiceTile)
public:
    explicit NewInvoiceTile(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
};

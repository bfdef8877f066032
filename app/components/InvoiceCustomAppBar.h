#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

// The height every InvoiceCustomAppBar shares: 56, and 56 more for each banner shown.
class InvoiceAppBarHeight final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceAppBarHeight)
public:
    static InvoiceAppBarHeight &instance();
    int value() const { return m_value; }
    void setValue(int value);

Q_SIGNALS:
    void changed(int value);

private:
    InvoiceAppBarHeight() = default;
    int m_value = 56;
};

// The header bar of the stock audit, the expense book and the payment collection: a
// back control on narrow layouts, a title and actions, under the audio banner while
// one plays.
class InvoiceCustomAppBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceCustomAppBar)
public:
    // The actions and the back button are taken over.
    InvoiceCustomAppBar(const QString &title, bool title_center, QList<QWidget *> actions = {},
                        QWidget *backButton = nullptr, QWidget *parent = nullptr);

    QWidget *banner() const { return m_banner; }
    QWidget *titleWidget() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void updateNarrow();

    QVBoxLayout *m_column;
    QWidget *m_banner = nullptr;
    QWidget *m_main;
    QWidget *m_back;
    QWidget *m_gap;
    QWidget *m_title = nullptr;
    QPointer<QWidget> m_watchedWindow;
};

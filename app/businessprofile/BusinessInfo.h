#pragma once

#include <QWidget>

// The wizard's last page: the further details, which lead to the awards and offers pages.
class BusinessInfo final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessInfo)
public:
    explicit BusinessInfo(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_header;
};

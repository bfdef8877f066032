#pragma once

#include <QWidget>

// The offers page: a sample offer card and the way to the add-offer form.
class BusinessOffers final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessOffers)
public:
    explicit BusinessOffers(QWidget *parent = nullptr);
};

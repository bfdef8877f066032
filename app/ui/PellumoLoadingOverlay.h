#pragma once

#include <QWidget>

#include "ui/LoadingHandle.h"

// The full-window waiting overlay: the brand mark large, the product word with a
// pulsing dot, and the message with running dots, on a light veil over a blur of
// what lies behind.
class PellumoLoadingOverlay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PellumoLoadingOverlay)
public:
    explicit PellumoLoadingOverlay(const QString &message, QWidget *parent = nullptr);

    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
};

// Opens the overlay with "Setting up your Invoice" as a back-refusing dialog on the
// root navigator once the current turn of the event loop is done, unless context has
// left the screen by then. Close it with hideLoading(handle).
LoadingHandle showPellumoLoading(QWidget *context);

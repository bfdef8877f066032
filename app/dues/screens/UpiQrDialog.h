#pragma once

#include <QWidget>

class NavRoute;

// A UPI ID as the QR code a customer scans to pay, on white, with the ID under it.
class UpiQrDialog final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpiQrDialog)
public:
    explicit UpiQrDialog(const QString &upiId, QWidget *parent = nullptr);

    static NavRoute *show(QWidget *context, const QString &upiId);

    // What the code holds.
    const QString &qrText() const { return m_qrText; }

private:
    QString m_qrText;
};

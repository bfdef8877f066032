#pragma once

#include <QImage>
#include <QWidget>

class QStackedLayout;

// The QR card: a code that opens a chat with this user, on a white card under the user's
// avatar, captured as a picture when shared. A spinner stands in for the card while a
// capture runs.
class JoinWithQRCode final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JoinWithQRCode)
public:
    explicit JoinWithQRCode(QWidget *parent = nullptr);

    // The deep-link base, "chat?phone=" and the number, joined with nothing between.
    static QString qrText(const QString &mobileNo);
    QString shownText() const { return m_text; }
    QImage qrImage() const { return m_qr; }
    QWidget *capturedArea() const { return m_captured; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void followCapture();

    QStackedLayout *m_stack;
    QWidget *m_captured = nullptr;
    QWidget *m_spinner;
    QString m_text;
    QImage m_qr;
    QString m_shape;
};

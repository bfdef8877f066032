#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// The sign-in code picture the server sent: base64 PNG text, maybe after a data-URL
// head ending in a comma. Drawn at its side length without smoothing, so the modules
// stay sharp; a text that is no base64 shows "Invalid QR Code", a picture that cannot
// be read a red error sign.
class QrImageStable final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QrImageStable)
public:
    enum class Shown { picture, invalidText, brokenPicture };

    QrImageStable(const QString &code, int side, QWidget *parent = nullptr);

    // Decodes again only when the text changed.
    void setCode(const QString &code);
    void setSide(int side);

    QString code() const { return m_code; }
    Shown shown() const { return m_shown; }
    const QImage &picture() const { return m_picture; }
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void decode();

    QString m_code;
    int m_side;
    QImage m_picture;
    Shown m_shown = Shown::invalidText;
};

#pragma once

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;
class LabelDesignerScreen;

// A captioned one-line field that is made anew, showing the current value, whenever its
// identity changes; otherwise it keeps what the user typed. Focus moves to the new field.
class LabelFieldSlot final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelFieldSlot)
public:
    LabelFieldSlot(const QString &caption, bool numeric, QWidget *parent = nullptr);

    void sync(const QString &identity, const QString &text);
    QLineEdit *editor() const { return m_editor; }
    QString identity() const { return m_identity; }

Q_SIGNALS:
    void edited(const QString &text);

private:
    QVBoxLayout *m_column = nullptr;
    QPointer<QLineEdit> m_editor;
    QString m_identity;
    bool m_numeric;
};

// The preview: the rendered label stretched without smoothing over the available width,
// the selected element's box, and dragging of elements with the mouse.
class LabelPreviewCanvas final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelPreviewCanvas)
public:
    explicit LabelPreviewCanvas(LabelDesignerScreen *screen, QWidget *parent = nullptr);

    // The label box inside the canvas, in canvas pixels.
    QRectF labelBox() const;
    // Millimetres per pixel of the label box.
    double scale() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF boxFor(int width) const;

    LabelDesignerScreen *m_screen;
};

// Reads a number field's text: 0 when it is no number.
double labelFieldNumber(const QString &text);
// Rounds to 0.1 mm, halves away from zero.
double labelTenth(double value);
// An element position or size kept finite and within 300 mm either way.
double labelElementValue(double value);

#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

// How one text of the screens is drawn.
struct TextStyle {
    QFont font{};
    QColor color{};
    Qt::Alignment alignment = Qt::AlignHCenter;
    // At most this many lines, each on one line only (explicit breaks start the next),
    // ending in an ellipsis where it overflows; without it the text wraps freely.
    std::optional<int> lines{};
    // Shrinks (never grows) the font until the text fits the width it is given.
    bool scaleDown = false;
};

// The one text every text element draws. It holds no state beyond its style.
class TextElement : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextElement)
public:
    TextElement(const QString &text, const TextStyle &style, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setStyle(const TextStyle &style);
    // For a text whose colour comes from the theme: its style is made again by style
    // on every theme change.
    void followTheme(std::function<TextStyle()> style);
    // For a text whose colour alone comes from the theme.
    void followThemeColor(std::function<QColor()> color);
    QColor color() const { return m_style.color; }
    void setColor(const QColor &color);
    Qt::Alignment alignment() const { return m_style.alignment; }
    std::optional<int> lines() const { return m_style.lines; }
    // The lines as drawn at the current width, ellipses included.
    QStringList shownLines() const;
    // The font as drawn at the current width (smaller when scaled down to fit).
    QFont shownFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList limitedLines(const QFontMetricsF &metrics, qreal width) const;
    int flags() const;

    void forgetSizes();

    QString m_text;
    TextStyle m_style;
    // Layouts ask the same sizes many times a pass; each answer shapes the whole text.
    mutable std::optional<QSize> m_sizeHint;
    mutable int m_heightForWidthOf = -1;
    mutable int m_heightForWidth = 0;
};

// The colour of a hex text with its alpha replaced by an opacity from 0 to 1.
QColor colorWithOpacity(const QString &hex, qreal opacity);

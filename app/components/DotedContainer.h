#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

// The optional settings of a DotedContainer.
struct DotedContainerParams {
    std::function<void()> onTap{};
    QString icon{};              // a Material icon name
    QWidget *picture = nullptr;  // replaces the icon; taken over
    qreal iconSize = 40;
    // The prompt's greys read at 3:1 or better on its own light fill, whatever the theme.
    QString iconColor = QStringLiteral("#757575");
    QString title{};
    qreal titleSize = 12;
    QString titleColor = QStringLiteral("#000000");
    QString subtitle{};
    QString subtitleColor = QStringLiteral("#757575");
    std::optional<qreal> height{};  // 150, or 180 with content
    std::optional<qreal> width{};   // the screen's, or all there is with content
    QWidget *child = nullptr;       // the caller's content; taken over
    qreal radius = 12;
    QColor dashColor{0xBD, 0xBD, 0xBD};
    std::optional<QColor> backgroundColor{};  // very light grey for the prompt
};

// The upload box: a dashed rounded frame round a prompt (icon or picture, title,
// subtitle) or the caller's content. A tap anywhere calls the handler.
class DotedContainer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DotedContainer)
public:
    using Params = DotedContainerParams;
    explicit DotedContainer(Params params = {}, QWidget *parent = nullptr);

    bool showsPrompt() const { return m_params.child == nullptr; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Params m_params;
};

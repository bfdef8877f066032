#pragma once

#include <QWidget>

#include <functional>
#include <optional>

// The optional settings of an ActionTileWithIcon.
struct ActionTileWithIconParams {
    QString subtitle{};
    QString icon{};               // a Material icon name; replaces the picture
    QWidget *newchild = nullptr;  // replaces the whole leading circle; taken over
    QString iconColor{};          // its presence also spaces the leading icon by 8
    QString bgColor = QStringLiteral("#DEEBFF");
    QString labelColor{};          // white in the dark palette, black in the light one
    std::optional<qreal> hight{};  // 24 for an icon, 10 for a picture
    bool showArrow = true;
    bool showBorder = false;
    QString borderColor{};  // the primary colour when empty
};

// The menu tile of the settings menu, the More menu and the confirmation sheets: a
// leading circle with an icon or picture, a title (and subtitle) and an arrow.
class ActionTileWithIcon final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionTileWithIcon)
public:
    using Params = ActionTileWithIconParams;

    ActionTileWithIcon(const QString &imagePath, std::function<void()> action, const QString &title,
                       Params params = {}, QWidget *parent = nullptr);

    QWidget *leading() const { return m_leading; }
    // "icon", "svg", "raster" or "child": what the leading part shows.
    QString leadingKind() const { return m_kind; }
    qreal leadingSize() const { return m_leadingSize; }
    int leadingPadding() const { return m_leadingPadding; }
    QWidget *arrow() const { return m_arrow; }
    QWidget *subtitleWidget() const { return m_subtitle; }
    bool outlined() const { return m_params.showBorder; }
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_action;
    Params m_params;
    QWidget *m_leading = nullptr;
    QWidget *m_arrow = nullptr;
    QWidget *m_subtitle = nullptr;
    QString m_kind;
    qreal m_leadingSize = 0;
    int m_leadingPadding = 0;
};

// One entry of a MultiActionBottomSheet.
struct ActionItem {
    QString title;
    QString subtitle;
    std::function<void()> action;
    QString icon;
    QString iconColor;
    QString bgColor{};  // "#DEEBFF" when empty
    QString labelColor = QStringLiteral("#000000");
};

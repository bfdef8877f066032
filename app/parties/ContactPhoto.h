#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

// The background and border of a ContactPhoto row.
struct ContactPhotoBox {
    QColor background = Qt::transparent;
    QColor border = Qt::transparent;
    qreal borderWidth = 0;
    qreal radius = 0;
};

// The party card row: a coloured initial, the name over the number, and a control at the
// right end. The avatar's colour follows the number, so a party looks the same wherever
// it is shown.
class ContactPhoto final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContactPhoto)
public:
    ContactPhoto(const QString &partyName, const QString &contactNumber,
                 std::optional<bool> isSelected, QWidget *button, std::function<void()> onclick,
                 ContactPhotoBox boxStyle = {}, QWidget *parent = nullptr);

    // The initial and the two lines as shown.
    QString initial() const { return m_initial; }
    QString nameLine() const { return m_partyName; }
    QString numberLine() const { return m_number; }
    QColor avatarColor() const { return m_avatar; }
    static QColor avatarColorFor(const QString &contactNumber);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_partyName;
    QString m_number;
    QString m_initial;
    QColor m_avatar;
    std::function<void()> m_onclick;
    ContactPhotoBox m_box;
};

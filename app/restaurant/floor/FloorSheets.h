#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

// The sheets of the floor: a confirmation with two buttons, and a list of tickable tables
// (the merge and unmerge choices).
namespace FloorSheets {

QWidget *confirmContent(QWidget *parent, const QString &title, const QString &message,
                        const QString &confirmText, std::function<void()> onConfirm);

struct TickChoice {
    QString key;
    QString label;
};

// A title, a text, the choices with their check boxes (or emptyText when there are
// none), and Cancel and the action button, which stays disabled while nothing is
// ticked. onAction gets the ticked keys in choice order.
class TickListContent final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TickListContent)
public:
    TickListContent(const QString &title, const QString &text, QList<TickChoice> choices,
                    QSet<QString> ticked, const QString &emptyText, const QString &actionText,
                    std::function<void(const QStringList &)> onAction, QWidget *parent = nullptr);

    QPushButton *actionButton() const { return m_action; }
    const QSet<QString> &ticked() const { return m_ticked; }

private:
    void toggle(const QString &key, bool on);
    void rebuildRows();

    QList<TickChoice> m_choices;
    QSet<QString> m_ticked;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_action = nullptr;
};

// Styles for the sheets' buttons.
QPushButton *filledButton(const QString &text, const QString &objectName, QWidget *parent);
QPushButton *outlinedButton(const QString &text, const QString &objectName, QWidget *parent);

}  // namespace FloorSheets

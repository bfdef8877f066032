#pragma once

#include <QWidget>

// A titled confirmation sheet; the caller may replace its delete tile (action) or
// everything inside it (content). Both are taken over.
class ChildbottomsheetConfirmation final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChildbottomsheetConfirmation)
public:
    ChildbottomsheetConfirmation(const QString &title, const QString &message, qreal minHeight,
                                 qreal maxHeight, QWidget *action = nullptr,
                                 QWidget *content = nullptr, QWidget *parent = nullptr);

    QWidget *messageWidget() const { return m_message; }

private:
    QWidget *m_message = nullptr;
};

#pragma once

#include <QWidget>

// Stands in for a screen that is not built yet: shows its name and, inside a route,
// a back button.
class PlaceholderPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderPage)
public:
    explicit PlaceholderPage(const QString &name, QWidget *parent = nullptr);

    QString name() const { return m_name; }

private:
    QString m_name;
};

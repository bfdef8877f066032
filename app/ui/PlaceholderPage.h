#pragma once

#include <QWidget>

// Stands in for a screen that is not built yet: shows its name, a line on why (the part of
// the app that brings it, or that nobody registered it) and, inside a route, a back
// button. The screen registry makes these; tests use them as stand-in screens.
class PlaceholderPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderPage)
public:
    explicit PlaceholderPage(const QString &name, QWidget *parent = nullptr);
    PlaceholderPage(const QString &name, const QString &note, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QString note() const { return m_note; }

private:
    QString m_name;
    QString m_note;
};

#pragma once

#include <QWidget>

class MonoRopeText;

// A page title: Manrope 16, weight 500, at most two lines, start-aligned.
class AppBarTitle final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppBarTitle)
public:
    explicit AppBarTitle(const QString &title, QWidget *parent = nullptr);

    MonoRopeText *text() const { return m_text; }

private:
    MonoRopeText *m_text;
};

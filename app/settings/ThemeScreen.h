#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;

// The theme chooser sheet: follow the system, light or dark. A choice applies at once
// and closes the sheet.
class ThemeScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeScreen)
public:
    explicit ThemeScreen(QWidget *parent = nullptr);
    int selected() const { return m_selected; }
    // Sets, applies and, after the next frame, closes.
    void choose(int value);

private:
    void follow();

    int m_selected = 0;
    QList<QAbstractButton *> m_marks;
};

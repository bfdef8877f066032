#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;

// The language chooser sheet: English or Hindi. A choice loads the language's table,
// stores it and relabels the launcher shortcuts; the sheet stays open.
class LanguageScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguageScreen)
public:
    explicit LanguageScreen(QWidget *parent = nullptr);
    QString selected() const { return m_selected; }
    void choose(const QString &code);

private:
    void follow();

    QString m_selected;
    QList<QAbstractButton *> m_marks;
};

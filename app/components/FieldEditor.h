#pragma once

#include <QPlainTextEdit>

// The text input inside a field: frameless and transparent, one line or several. A
// one-line editor takes no line breaks and reports its action key instead.
class FieldEditor final : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FieldEditor)
public:
    FieldEditor(bool singleLine, QWidget *parent = nullptr);

    bool singleLine() const { return m_singleLine; }
    // The lines the text takes at the current width.
    int lineCount() const;
    // The text's colour, kept in the editor's own style sheet: a style sheet on a card
    // around the field would otherwise give the text the application palette's colour.
    void setTextColor(const QColor &color);

Q_SIGNALS:
    void actionKey();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool m_singleLine;
};

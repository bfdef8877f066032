/*
 * Strips a QPlainTextEdit down to bare text so that the surrounding field can supply the frame and
 * background. In single-line mode, line breaks are stopped on two paths: Return and Enter become
 * the actionKey signal, and pasted or dropped text is flattened before insertion. Several-line
 * mode leaves both to the base class.
 */
#include "components/FieldEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>

FieldEditor::FieldEditor(bool singleLine, QWidget *parent)
    : QPlainTextEdit(parent), m_singleLine(singleLine) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(singleLine ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setBackgroundVisible(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
}

void FieldEditor::setTextColor(const QColor &color) {
    // A new style sheet replaces the constructor's whole one, so the transparent background has to
    // be repeated here.
    setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; color: rgba(%1, %2, %3, %4); }")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(color.alpha()));
}

int FieldEditor::lineCount() const {
    // The plain-text layout measures its document in lines.
    return qMax(1, qRound(document()->documentLayout()->documentSize().height()));
}

void FieldEditor::keyPressEvent(QKeyEvent *event) {
    if (m_singleLine && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT actionKey();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void FieldEditor::insertFromMimeData(const QMimeData *source) {
    if (!m_singleLine || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // A Windows line end leaves one blank: "a\r\nb" becomes "a b", while a lone carriage return
    // vanishes without one.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    insertPlainText(text);
}

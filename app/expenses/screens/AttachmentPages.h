#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

// What both attachment viewers share: the title "Attachments (n/count)", one page per
// attachment paged with the arrows (buttons or keys), and the page dots under two or more.
class AttachmentPages final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttachmentPages)
public:
    explicit AttachmentPages(QWidget *parent = nullptr);

    void addPage(QWidget *page);
    int count() const;
    int index() const { return m_index; }
    // Kept within the pages.
    void showPage(int index);
    QWidget *currentPage() const;
    QLabel *title() const { return m_title; }

    // The title's own page number and count, "Attachments (2/3)".
    static QString titleFor(int index, int count);

Q_SIGNALS:
    void pageChanged(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    int m_index = 0;
    QLabel *m_title;
    QStackedWidget *m_pages;
    QPushButton *m_previous;
    QPushButton *m_next;
    QWidget *m_dots;
};

// The file icon, the name (at most two lines) and why there is no picture.
QWidget *attachmentFallback(const QString &icon, const QString &name, const QString &message);

#pragma once

#include <QList>
#include <QWidget>

#include "expenses/rules/AttachmentItem.h"

class QLabel;
class QStackedWidget;

// "Attachments (n/count)": one page per attachment; a picture from the file server (or a
// local file) is shown, anything else as "Preview not available" with its name.
class AttachmentViewerSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttachmentViewerSheet)
public:
    // index is kept within the items.
    AttachmentViewerSheet(QList<AttachmentItem> items, int index, QWidget *parent = nullptr);

    int index() const { return m_index; }
    void showPage(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *page(const AttachmentItem &item);

    QList<AttachmentItem> m_items;
    int m_index = 0;
    QLabel *m_title;
    QLabel *m_dots = nullptr;
    QStackedWidget *m_pages;
};

#pragma once

#include <QList>
#include <QWidget>

#include "expenses/rules/AttachmentItem.h"

class AttachmentPages;

// "Attachments (n/count)" of the entry being written: files the server holds and files
// just picked. A picture is shown fitted and zoomable, anything else by its name with
// "Preview not available"; a picture that cannot be had shows "Unable to load".
class AttachmentViewerSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttachmentViewerSheet)
public:
    // index is kept within the items.
    AttachmentViewerSheet(QList<AttachmentItem> items, int index, QWidget *parent = nullptr);

    int index() const;
    AttachmentPages *pages() const { return m_pages; }

private:
    QWidget *_page(const AttachmentItem &item);

    QList<AttachmentItem> m_items;
    AttachmentPages *m_pages;
};

// Three quarters of the height of the window the sheet opens over.
int attachmentSheetHeight(QWidget *parent);

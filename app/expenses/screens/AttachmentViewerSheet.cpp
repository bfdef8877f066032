/*
 * Turns each attachment into a page and shows the pages in a sheet of fixed height. The
 * constructor builds all pages at once through _page(), so local pictures are read and server
 * pictures are requested on opening, not when their page is reached. Paging, the title and the
 * current index belong to AttachmentPages; this sheet supplies the frame, the close button and the
 * content.
 */
#include "expenses/screens/AttachmentViewerSheet.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "core/gateway/NetworkImageCache.h"
#include "core/gateway/Urls.h"
#include "expenses/screens/AttachmentPages.h"
#include "expenses/screens/SheetSurface.h"
#include "expenses/screens/ZoomablePicture.h"
#include "ui/NavRoute.h"

int attachmentSheetHeight(QWidget *parent) {
    // Without a parent a window height of 720 is assumed, which gives 540. The cast drops the
    // fraction: a window of 755 gives 566.25 and so 566.
    QWidget *window = parent ? parent->window() : nullptr;
    return int((window ? window->height() : 720) * 0.75);
}

AttachmentViewerSheet::AttachmentViewerSheet(QList<AttachmentItem> items, int index,
                                             QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_pages(new AttachmentPages()) {
    setObjectName(QStringLiteral("AttachmentViewerSheet"));
    expenseSheetSurface(this);
    // The height is worked out once on opening and does not follow a later resize of the window.
    setFixedHeight(attachmentSheetHeight(parent));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    auto *close = new Tappable(expenseSheetClose(), [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    close->setObjectName(QStringLiteral("attachmentsClose"));
    close->setCursor(Qt::PointingHandCursor);
    auto *header = new QHBoxLayout();
    header->addWidget(m_pages->title(), 1);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(m_pages, 1);
    // The pages have to be in place before showPage(), which limits the index to the pages it
    // already has. The loop reads m_items because the parameter was moved from.
    for (const AttachmentItem &item : m_items) {
        m_pages->addPage(_page(item));
    }
    m_pages->showPage(m_items.isEmpty() ? 0 : std::clamp(index, 0, int(m_items.size()) - 1));
    // Focus goes to the pages so that the arrow keys work without a click first.
    m_pages->setFocus();
}

int AttachmentViewerSheet::index() const {
    return m_pages->index();
}

// The checks run in order: not an image, a local file, then a server address. An image item
// without a file must have a url, which is dereferenced directly.
QWidget *AttachmentViewerSheet::_page(const AttachmentItem &item) {
    const QString name = item.name();
    if (!item.isImage()) {
        return attachmentFallback(QStringLiteral("insert_drive_file"), name,
                                  QStringLiteral("Preview not available"));
    }
    if (item.file) {
        QImageReader reader(*item.file);
        // This applies the orientation stored in the picture, so a photo taken sideways appears
        // upright. It has to be set before read().
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull()) {
            return attachmentFallback(QStringLiteral("insert_drive_file"), name,
                                      QStringLiteral("Unable to load"));
        }
        auto *picture = new ZoomablePicture();
        picture->setImage(image);
        return picture;
    }
    if (!AttachmentItem::mayFetch(*item.url, Urls::imgurl())) {
        // Only the file server's own addresses are fetched.
        return attachmentFallback(QStringLiteral("insert_drive_file"), name,
                                  QStringLiteral("Unable to load"));
    }
    auto *page = new QWidget();
    auto *stack = new QStackedLayout(page);
    auto *waiting = new QWidget();
    auto *centre = new QVBoxLayout(waiting);
    auto *spinner = new Loading(36);
    spinner->setObjectName(QStringLiteral("attachmentLoading"));
    centre->addWidget(spinner, 0, Qt::AlignCenter);
    // The spinner takes index 0 before the load starts, so the picture or the fallback is added at
    // index 1. Adding it does not bring it to the front, hence the setCurrentIndex(1) at the end
    // of the callback.
    stack->addWidget(waiting);
    NetworkImageCache::instance().load(
        QUrl(*item.url), page, Completion<QImage>(page, [stack, name](const QImage &image) {
            if (image.isNull()) {
                stack->addWidget(attachmentFallback(QStringLiteral("insert_drive_file"), name,
                                                    QStringLiteral("Unable to load")));
            } else {
                auto *picture = new ZoomablePicture();
                picture->setImage(image);
                stack->addWidget(picture);
            }
            stack->setCurrentIndex(1);
        }));
    return page;
}

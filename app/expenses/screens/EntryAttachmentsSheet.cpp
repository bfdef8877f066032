/*
 * Shows attachments as pages that start on a spinner and turn to the picture, or to a fallback,
 * when their load answers. The constructor builds all pages, so all loads start when the sheet is
 * made. A download runs from _downloadCurrent() through the cached fetch to saveToAlbum(), and
 * ends in a snack message and a freed button. Loads and downloads alike first ask
 * AttachmentItem::mayFetch(), and an address it refuses is not requested.
 */
#include "expenses/screens/EntryAttachmentsSheet.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/gateway/CachedDownload.h"
#include "core/gateway/NetworkImageCache.h"
#include "core/gateway/Urls.h"
#include "core/shell/PictureAlbum.h"
#include "core/theme/HexColor.h"
#include "engine/LogCategory.h"
#include "expenses/rules/AttachmentItem.h"
#include "expenses/screens/AttachmentPages.h"
#include "expenses/screens/AttachmentViewerSheet.h"
#include "expenses/screens/SheetSurface.h"
#include "expenses/screens/ZoomablePicture.h"
#include "ui/NavRoute.h"

TANDIRO_LOGGING_CATEGORY(lcEntryAttachments, "tandiro.expenses.attachments")

namespace {

// Takes a QPointer because a download can end after the sheet is deleted; the message is then
// dropped, having no widget to appear over.
void attachmentSnack(const QPointer<QWidget> &sheet, const QString &text) {
    if (sheet) {
        presentNotice({Notice::Kind::SnackBar, text, QString(), sheet.data()});
    }
}

// Writes the bytes into a private folder and offers that copy to the album; the folder
// and the copy are gone afterwards. Empty when it landed, else the reason.
std::optional<QString> saveToAlbum(const QByteArray &bytes, const QString &extension, bool *saved) {
    *saved = false;
    // The folder is removed when this function returns, by whichever return, so savePicture() must
    // be done with the path by then.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return folder.errorString();
    }
    const QString path = folder.filePath(
        QStringLiteral("attachment_%1.%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(extension));
    QFile copy(path);
    // A short write counts as a failure too, so a cut-off picture is not offered to the album.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size()) {
        return copy.errorString();
    }
    // Closing flushes the buffered bytes; before that, the album could read an incomplete file.
    // From here on a refusal by the album shows only in *saved, not in the returned reason.
    copy.close();
    *saved = PictureAlbum::savePicture(path, QString::fromLatin1(EntryAttachmentsSheet::kAlbum));
    return std::nullopt;
}

}  // namespace

EntryAttachmentsSheet::EntryAttachmentsSheet(QStringList addresses, QWidget *parent)
    : QWidget(parent),
      m_addresses(std::move(addresses)),
      m_pages(new AttachmentPages()),
      m_download(new QStackedWidget()) {
    setObjectName(QStringLiteral("EntryAttachmentsSheet"));
    expenseSheetSurface(this);
    setFixedHeight(attachmentSheetHeight(parent));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    auto *download = new MaterialIcon(QStringLiteral("file_download"), 24,
                                      HexColor::hexToColor(appPrimaryColor));
    download->followThemeColor([] { return HexColor::hexToColor(appPrimaryColor); });
    auto *button = new Tappable(download, [this] { _downloadCurrent(); });
    button->setObjectName(QStringLiteral("attachmentDownload"));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QStringLiteral("Save to gallery"));
    auto *busy = new Loading(20, 2, nullptr);
    busy->setObjectName(QStringLiteral("attachmentDownloading"));
    // The order is fixed: setDownloading() picks the button as index 0 and the spinner as index 1.
    m_download->addWidget(button);
    m_download->addWidget(busy);
    m_download->setFixedSize(28, 28);
    auto *close = new Tappable(expenseSheetClose(), [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    close->setObjectName(QStringLiteral("attachmentsClose"));
    close->setCursor(Qt::PointingHandCursor);
    auto *header = new QHBoxLayout();
    header->addWidget(m_download);
    header->addSpacing(8);
    header->addWidget(m_pages->title(), 1);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(m_pages, 1);
    // Reads the member, since the addresses parameter was moved from in the initialiser list.
    for (const QString &address : m_addresses) {
        m_pages->addPage(_page(address));
    }
    m_pages->showPage(0);
    m_pages->setFocus();
}

int EntryAttachmentsSheet::index() const {
    return m_pages->index();
}

// "Bills/Photo.PNG?v=2" becomes "bills/photo.png" and gives "png". The dot is part of the match,
// so a name that merely ends in the letters "png" gives "jpg".
QString EntryAttachmentsSheet::_extensionOf(const QString &address) {
    const QString path = address.toLower().section(QLatin1Char('?'), 0, 0);
    for (const char *extension : {"png", "jpg", "jpeg", "webp", "gif"}) {
        if (path.endsWith(QLatin1Char('.') + QLatin1String(extension))) {
            return QString::fromLatin1(extension);
        }
    }
    return QStringLiteral("jpg");
}

// The spinner is index 0 and the outcome, picture or fallback, is added as index 1. This relies on
// one answer per page: a second would land at index 2 and stay hidden.
QWidget *EntryAttachmentsSheet::_page(const QString &address) {
    auto *page = new QWidget();
    auto *stack = new QStackedLayout(page);
    auto *waiting = new QWidget();
    auto *centre = new QVBoxLayout(waiting);
    centre->addWidget(new Loading(36), 0, Qt::AlignCenter);
    stack->addWidget(waiting);
    // The stack is a raw pointer owned by the page, so this must not run once the page is gone;
    // the load below gets the page as its context.
    const auto failed = [stack, address](const QString &error) {
        qCDebug(lcEntryAttachments).noquote()
            << "Image load failed: " + address + " | error: " + error;
        stack->addWidget(attachmentFallback(QStringLiteral("broken_image"),
                                            AttachmentItem::fromUrl(address).name(),
                                            QStringLiteral("Unable to load this attachment")));
        stack->setCurrentIndex(1);
    };
    if (!AttachmentItem::mayFetch(address, Urls::imgurl())) {
        failed(QStringLiteral("not on the file server"));
        return page;
    }
    NetworkImageCache::instance().load(
        QUrl(address), page,
        Completion<QImage>(page, [stack, address, failed](const QImage &image) {
            if (image.isNull()) {
                failed(QStringLiteral("not a picture or not loaded"));
                return;
            }
            auto *picture = new ZoomablePicture();
            picture->setImage(image);
            QObject::connect(picture, &ZoomablePicture::tapped, picture, [address] {
                qCDebug(lcEntryAttachments).noquote() << "Attachment full URL: " + address;
            });
            stack->addWidget(picture);
            stack->setCurrentIndex(1);
        }));
    return page;
}

void EntryAttachmentsSheet::setDownloading(bool downloading) {
    m_downloading = downloading;
    m_download->setCurrentIndex(downloading ? 1 : 0);
}

void EntryAttachmentsSheet::_downloadCurrent() {
    if (m_downloading || m_addresses.isEmpty()) {
        return;
    }
    // Set before any path that can reach finish(), which clears it. The other way round, an answer
    // given at once would leave the button stuck on the spinner.
    setDownloading(true);
    // Fixed now, because the user may turn to another page while the fetch runs.
    const QString address = m_addresses.value(m_pages->index());
    const QPointer<QWidget> sheet(this);
    const auto finish = [sheet](const QString &snack) {
        attachmentSnack(sheet, snack);
        // The cast gives null for a deleted sheet, so this one check covers both the type and the
        // lifetime.
        if (auto *self = qobject_cast<EntryAttachmentsSheet *>(sheet.data())) {
            self->setDownloading(false);
        }
    };
    if (!AttachmentItem::mayFetch(address, Urls::imgurl())) {
        qCDebug(lcEntryAttachments).noquote()
            << "Download failed: " + address + " is not on the file server";
        finish(QStringLiteral("Unable to download image"));
        return;
    }
    // The download goes on when the sheet closes; only its message is dropped.
    CachedDownload::instance().fetch(
        QUrl(address),
        Completion<CachedDownload::Result>([address, finish](const CachedDownload::Result &got) {
            if (!got.ok()) {
                qCDebug(lcEntryAttachments).noquote() << "Download failed: " + got.error;
                finish(QStringLiteral("Unable to download image"));
                return;
            }
            bool saved = false;
            // A returned reason means the temporary copy could not be made; no reason with saved
            // still false means that the album did not take it. The two get different messages.
            if (const auto error = saveToAlbum(got.bytes, _extensionOf(address), &saved)) {
                qCDebug(lcEntryAttachments).noquote() << "Download failed: " + *error;
                finish(QStringLiteral("Unable to download image"));
                return;
            }
            finish(saved ? QStringLiteral("Image saved to gallery")
                         : QStringLiteral("Unable to save image"));
        }));
}

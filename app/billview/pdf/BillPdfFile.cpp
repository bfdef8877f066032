/*
 * Turns one bill into a PDF file and hands its path to a completion. Settings, figures, QR image
 * and screen resolution are gathered into one job on the UI thread, a pool thread only lays out
 * the pages from that job, and the bytes travel back by a queued call to be saved. The faces have
 * to be loaded before a job is made, since the job copies them. The folder is created at the first
 * save and shared by the later ones.
 */
#include "billview/pdf/BillPdfFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include "billview/figures/UpiQr.h"
#include "core/gateway/Urls.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcBillPdf, "tandiro.billview.pdf")

namespace {

// Long enough for any invoice prefix and number, short of any file system's limit.
constexpr qsizetype kBillPdfNameLimit = 100;

// An empty result means there is no logo to fetch. A relative path is appended to the base as it
// stands, so the slash between them has to come from one of the two.
QString billPdfLogoAddress(const Bill &bill, const QString &imageBase) {
    const QString path = bill.Bussiness_logo.value_or(QString()).trimmed();
    if (path.isEmpty()) {
        return QString();
    }
    if (path.startsWith(QStringLiteral("http://")) || path.startsWith(QStringLiteral("https://"))) {
        return path;
    }
    return (imageBase.isEmpty() ? Urls::baseurl() : imageBase) + path;
}

// Everything the pages are made of, taken on the UI thread.
struct BillPdfJob {
    BillFigures figures;
    BillPdfDocument::Faces faces;
    BillPdfDocument::Images images;
    QString name;
    qreal dpi = 0;
};

// Has to run on the UI thread: workerSettings() reads the switches and layoutDpi() the screen, so
// that billPdfBytes() can later work from the job alone.
BillPdfJob billPdfJob(const Bill &bill, const BillPdfFile::Sources &sources,
                      const std::optional<QImage> &logo, const BillPdfDocument::Faces &faces) {
    // The initialisers follow the order of the fields. Images start empty because the figures,
    // built first, decide which of them the bill shows.
    BillPdfJob job{BillFigures(bill, BillPdfDocument::workerSettings(sources.settings)),
                   faces,
                   {},
                   BillPdfFile::fileNameFor(bill.invoice_id, sources.billId),
                   BillPdfDocument::layoutDpi()};
    // A logo handed to writeFile() is dropped here when the bill does not show one, so callers
    // need not check the switch.
    if (job.figures._showShopLogo()) {
        job.images.logo = logo;
    }
    if (const std::optional<QString> link = job.figures._billUpiData()) {
        job.images.qr = UpiQr::qrImage(*link);
    }
    return job;
}

// Reads nothing but the job, which is what lets it run on a worker. The title is the file name
// without its four-character ".pdf", so "Invoice_INV-7.pdf" is titled "Invoice_INV-7".
QByteArray billPdfBytes(const BillPdfJob &job) {
    return BillPdfDocument::pdfBytes(BillPdfDocument::Layout::ShareFile, job.figures, job.faces,
                                     job.images, QPageSize(QPageSize::A4), job.name.chopped(4),
                                     job.dpi);
}

}  // namespace

BillPdfFile::BillPdfFile(QObject *parent) : QObject(parent) {}

BillPdfFile::~BillPdfFile() = default;

// Only success is remembered; after a failure the next call tries to load the faces again.
bool BillPdfFile::_loadPdfFonts() {
    if (m_fontsLoaded) {
        return true;
    }
    const std::optional<BillPdfDocument::Faces> faces = BillPdfDocument::loadFaces();
    if (!faces) {
        qCDebug(lcBillPdf) << "PDF generation error: "
                           << "no Devanagari face";
        return false;
    }
    m_faces = *faces;
    m_fontsLoaded = true;
    return true;
}

// Slashes, dots, spaces and non-Latin letters each become "_", so "INV/24 7" gives
// "Invoice_INV_24_7.pdf" and no id can lead out of the folder. The cut at 100 characters applies
// to the id alone, so the whole name has at most 8 + 100 + 4 = 112.
QString BillPdfFile::fileNameFor(const QString &invoiceId, const QString &billId) {
    const QString id = invoiceId.isEmpty() ? billId : invoiceId;
    QString safe;
    safe.reserve(id.size());
    for (const QChar c : id) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          c == QLatin1Char('-') || c == QLatin1Char('_');
        safe.append(kept ? c : QLatin1Char('_'));
    }
    return QStringLiteral("Invoice_") + safe.left(kBillPdfNameLimit) + QStringLiteral(".pdf");
}

QString BillPdfFile::folder() const {
    return m_folder && m_folder->isValid() ? m_folder->path() : QString();
}

// Lays out and saves on the calling thread, so the path is ready on return.
std::optional<QString> BillPdfFile::writeFile(const Bill &bill, const Sources &sources,
                                              const std::optional<QImage> &logo) {
    if (!_loadPdfFonts()) {
        return std::nullopt;
    }
    const BillPdfJob job = billPdfJob(bill, sources, logo, m_faces);
    return saveFile(job.name, billPdfBytes(job));
}

void BillPdfFile::writeInBackground(const Bill &bill, const Sources &sources,
                                    const std::optional<QImage> &logo,
                                    Completion<std::optional<QString>> done) {
    if (!_loadPdfFonts()) {
        done(std::nullopt);
        return;
    }
    // Made, used and dropped on the UI thread; the worker only carries it.
    struct Run {
        // The view may close while the worker runs, so the object is held weakly and looked at
        // only back on the UI thread.
        QPointer<BillPdfFile> self;
        Completion<std::optional<QString>> done;
        BillPdfJob job;
    };
    auto run = std::make_shared<Run>(Run{QPointer<BillPdfFile>(this), std::move(done),
                                         billPdfJob(bill, sources, logo, m_faces)});
    QThreadPool::globalInstance()->start([run = std::move(run)]() mutable {
        // The bytes have to be made before the call below, which moves the job's owner into the
        // queued function.
        QByteArray bytes = billPdfBytes(run->job);
        // The application object is the context because it lives on the UI thread and the worker
        // must not touch this object. If the object is gone by then, nothing is saved and the
        // completion is not called.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [run = std::move(run), bytes = std::move(bytes)] {
                if (BillPdfFile *self = run->self.data()) {
                    run->done(self->saveFile(run->job.name, bytes));
                }
            },
            Qt::QueuedConnection);
    });
}

std::optional<QString> BillPdfFile::saveFile(const QString &name, const QByteArray &bytes) {
    if (bytes.isEmpty()) {
        qCDebug(lcBillPdf) << "PDF generation error: "
                           << "the pages could not be laid out";
        return std::nullopt;
    }
    // One folder serves all saves of this object, so a bill saved again under the same name
    // replaces its earlier file.
    if (!m_folder || !m_folder->isValid()) {
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                   QStringLiteral("/tandiro-bills-XXXXXX"));
        if (!m_folder->isValid()) {
            qCDebug(lcBillPdf) << "PDF generation error: " << m_folder->errorString();
            // Dropping the failed folder makes the next save start afresh.
            m_folder.reset();
            return std::nullopt;
        }
    }
    const QString path = QDir(m_folder->path()).filePath(name);
    QSaveFile file(path);
    // QSaveFile writes beside the target and renames on commit, so a short or failed write never
    // leaves half a PDF under the final name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCDebug(lcBillPdf) << "PDF generation error: " << file.errorString();
        return std::nullopt;
    }
    return path;
}

void BillPdfFile::_generatePdfFile(const BillDetailsModel &reply, const Sources &sources,
                                   Completion<std::optional<QString>> done) {
    const std::optional<Bill> bill = BillFigures::billOf(reply);
    // Checked before the logo is fetched, so no download is waited for when no PDF can be made.
    // The failure is queued so that the completion runs after this method has returned.
    if (!bill || !_loadPdfFonts()) {
        qCDebug(lcBillPdf) << "PDF generation error: " << (bill ? "no faces" : "no bill");
        QMetaObject::invokeMethod(
            this, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // These figures only decide whether a logo is needed; the job builds its own later.
    const BillFigures figures(bill, sources.settings);
    const QString address =
        figures._showShopLogo() ? billPdfLogoAddress(*bill, sources.imageBase) : QString();
    const QPointer<BillPdfFile> self(this);
    // Captures copies, because the logo can arrive long after the caller's bill and sources are
    // gone.
    const auto write = [self, bill, sources, done](const std::optional<QImage> &logo) {
        if (!self) {
            return;
        }
        self->writeInBackground(*bill, sources, logo, done);
    };
    if (address.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [write] { write(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    const InvoiceReceipt::ImageFetch fetch =
        sources.fetchImage ? sources.fetchImage : &InvoiceReceipt::_fetchNetworkImageForPrint;
    fetch(address, [write](std::optional<QImage> logo) {
        // A missing logo does not stop the PDF; the pages are made without it.
        if (!logo) {
            qCDebug(lcBillPdf) << "Logo PDF fetch error: "
                               << "no picture";
        }
        write(logo);
    });
}

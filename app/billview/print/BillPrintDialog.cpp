/*
 * Prints a bill on an ordinary printer in two stages: the dialog is set up and opened at once, and
 * the pages are built only after the user accepts it. The printer is shared between the dialog's
 * finished handler and the worker, so it outlives the dialog. The result travels back to the UI
 * thread as a queued call that runs the completion there.
 */
#include "billview/print/BillPrintDialog.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QThreadPool>

#include <memory>

QString BillPrintDialog::jobName(const Bill &bill, const QString &billId) {
    return QStringLiteral("Invoice_") + (bill.invoice_id.isEmpty() ? billId : bill.invoice_id);
}

QPrintDialog *BillPrintDialog::_printRegular(const BillDetailsModel &reply, const Sources &sources,
                                             QWidget *parent, Completion<bool> done) {
    const std::optional<Bill> bill = BillFigures::billOf(reply);
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    const QPageSize size = BillPdfDocument::printPageSize(
        sources.savedPageSize.isEmpty() ? BillPdfDocument::savedPageSize() : sources.savedPageSize);
    const QPageLayout layout = BillPdfDocument::pageLayout(size);
    printer->setPageLayout(layout);
    // A reply without a bill still opens the dialog, under the plain bill id; the handler then
    // answers false even when the user accepts.
    printer->setDocName(bill ? jobName(*bill, sources.billId) : sources.billId);

    auto *dialog = new QPrintDialog(printer.get(), parent);
    // The dialog deletes itself on close, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(
        dialog, &QDialog::finished, dialog, [printer, bill, sources, layout, done](int result) {
            if (result != QDialog::Accepted || !bill) {
                done(false);
                return;
            }
            // The page is ours whatever the dialog chose.
            printer->setPageLayout(layout);
            BillPdfDocument::Faces faces = sources.faces;
            // Faces given by the caller win; otherwise they are loaded here, and when that fails
            // the given ones go on as they are.
            if (faces.regular.families().isEmpty()) {
                faces = BillPdfDocument::loadFaces().value_or(faces);
            }
            // The pages are laid out and painted on a worker; the run is made and dropped
            // on the UI thread, the worker only carries it.
            struct Run {
                std::shared_ptr<QPrinter> printer;
                BillFigures figures;
                BillPdfDocument::Faces faces;
                qreal dpi;
                Completion<bool> done;
            };
            // The settings for the worker and the layout dpi are worked out here, on the UI
            // thread, before the pool starts.
            auto run = std::make_shared<Run>(
                Run{printer, BillFigures(bill, BillPdfDocument::workerSettings(sources.settings)),
                    faces, BillPdfDocument::layoutDpi(), done});
            QThreadPool::globalInstance()->start([run = std::move(run)]() mutable {
                const std::unique_ptr<QTextDocument> document =
                    BillPdfDocument::build(BillPdfDocument::Layout::PrintPage, run->figures,
                                           run->faces, {}, run->printer.get(), run->dpi);
                const bool ok = BillPdfDocument::paint(*document, run->printer.get());
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [run = std::move(run), ok] { run->done(ok); },
                    Qt::QueuedConnection);
            });
        });
    dialog->open();
    return dialog;
}

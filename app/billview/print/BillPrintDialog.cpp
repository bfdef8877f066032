#include "billview/print/BillPrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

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
    printer->setDocName(bill ? jobName(*bill, sources.billId) : sources.billId);

    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [printer, bill, sources, layout, done](int result) {
                         if (result != QDialog::Accepted || !bill) {
                             done(false);
                             return;
                         }
                         // The page is ours whatever the dialog chose.
                         printer->setPageLayout(layout);
                         const BillFigures figures(bill, sources.settings);
                         BillPdfDocument::Faces faces = sources.faces;
                         if (faces.regular.families().isEmpty()) {
                             faces = BillPdfDocument::loadFaces().value_or(faces);
                         }
                         const std::unique_ptr<QTextDocument> document = BillPdfDocument::build(
                             BillPdfDocument::Layout::PrintPage, figures, faces, {}, printer.get());
                         done(BillPdfDocument::paint(*document, printer.get()));
                     });
    dialog->open();
    return dialog;
}

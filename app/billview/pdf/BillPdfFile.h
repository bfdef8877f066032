#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "billview/pdf/BillPdfDocument.h"
#include "billview/receipt/InvoiceReceipt.h"
#include "core/async/Completion.h"

class QTemporaryDir;

// The shareable PDF of the bills of one bill view. The view keeps one of these: it holds
// the faces, loaded once, and a private temporary folder (owner-only, removed with the
// view) that the files are written in, so no other user can read a bill or plant a link
// where the next one is written.
class BillPdfFile final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillPdfFile)
public:
    struct Sources {
        BillViewSettings settings;
        QString billId;     // the bill view's bill id, for a bill without invoice number
        QString imageBase;  // prefix of a relative logo path; empty takes Urls::baseurl()
        InvoiceReceipt::ImageFetch fetchImage;  // empty: one GET of at most 10 s
    };

    explicit BillPdfFile(QObject *parent = nullptr);
    ~BillPdfFile() override;

    // Loads the faces on the first call; false when they cannot be had.
    bool _loadPdfFonts();
    const BillPdfDocument::Faces &faces() const { return m_faces; }

    // "Invoice_" and the invoice number (the bill id when there is none) as a name that
    // stays inside its folder: only letters, digits, "-" and "_" are kept.
    static QString fileNameFor(const QString &invoiceId, const QString &billId);
    // The private folder; empty until the first file was written.
    QString folder() const;

    // Writes the reply's bill and hands over the file's path, or none when anything
    // failed; the logo (when the bill shows one) is waited for first and the pages are
    // made on a worker. `done` is skipped when the context is gone.
    void _generatePdfFile(const BillDetailsModel &reply, const Sources &sources,
                          Completion<std::optional<QString>> done);
    // The same with the logo at hand.
    std::optional<QString> writeFile(const Bill &bill, const Sources &sources,
                                     const std::optional<QImage> &logo);

private:
    void writeInBackground(const Bill &bill, const Sources &sources,
                           const std::optional<QImage> &logo,
                           Completion<std::optional<QString>> done);
    // Saves the made bytes under the name in the private folder.
    std::optional<QString> saveFile(const QString &name, const QByteArray &bytes);

    bool m_fontsLoaded = false;
    BillPdfDocument::Faces m_faces;
    std::unique_ptr<QTemporaryDir> m_folder;
};

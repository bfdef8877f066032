/*
 * Sends a loaded bill as a PDF to the chat between the user and the bill's party. A room code and
 * a key are derived from the two user ids, BillPdfFile makes the file, and the given delivery, or
 * a copy into the sent documents folder, takes it from there. Both the failure to make a PDF and
 * the delivery's outcome end in one shared closing step, which shows the message, closes the
 * loading dialog and reports completion.
 */
#include "billview/pdf/PartyChatInvoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <memory>

#include "core/base/Directories.h"
#include "core/base/Notices.h"
#include "core/crypto/KeyGenerator.h"

namespace {

// A blank id counts as "0", so a room code has two parts even when an id is missing.
QString partyChatIdText(const QString &id) {
    const QString trimmed = id.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
}

}  // namespace

// Gives the same code whichever side asks, by putting the smaller id first. For "12" and "7" the
// numbers decide, so both orders give "712"; compared as text, "12" would come first.
QString PartyChatInvoice::_compareUserIds(const QString &partyUserId, const QString &userId) {
    const QString a = partyChatIdText(partyUserId);
    const QString b = partyChatIdText(userId);
    bool aWhole = false;
    bool bWhole = false;
    const qlonglong x = a.toLongLong(&aWhole);
    const qlonglong y = b.toLongLong(&bWhole);
    // An id that is no whole number, or does not fit 64 bits, makes both compare as text. The
    // trimmed texts are joined, not the parsed numbers, so leading zeros stay.
    const bool aFirst = aWhole && bWhole ? x <= y : a <= b;
    return aFirst ? a + b : b + a;
}

QString PartyChatInvoice::roomCodeFor(const rules::Json &partyUserId, const QString &userId) {
    return _compareUserIds(BillFigures::jsonText(partyUserId), userId);
}

// The delivery used when none is given; it has no use for the room code and key. The copy is
// needed because the source lies in a temporary folder that is removed with its BillPdfFile.
void PartyChatInvoice::saveToSentDocuments(const QString &, const QString &, const QString &path,
                                           Completion<Delivered> done) {
    Delivered result;
    const QString folder = Directories::fileSentDir();
    QFile source(path);
    if (!QDir().mkpath(folder)) {
        result.message = QStringLiteral("the folder ") + folder + QStringLiteral(" cannot be made");
    } else if (!source.open(QIODevice::ReadOnly)) {
        result.message = source.errorString();
    } else {
        const QString target = QDir(folder).filePath(QFileInfo(path).fileName());
        QSaveFile out(target);
        const QByteArray bytes = source.readAll();
        // The target changes only on commit, so a failed write keeps an earlier copy of the same
        // name.
        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit()) {
            result = {true, QStringLiteral("Invoice PDF saved to ") + target};
        } else {
            result.message = out.errorString();
        }
    }
    done(result);
}

void PartyChatInvoice::_sendInvoiceToPartyChat(const BillDetailsModel *loaded, BillPdfFile &files,
                                               const BillPdfFile::Sources &sources,
                                               const QString &userId, const Screens &screens,
                                               const Delivery &delivery, Completion<> done) {
    const std::optional<Bill> bill = loaded ? BillFigures::billOf(*loaded) : std::nullopt;
    // Without a bill the completion still runs, but no message or dialog is shown.
    if (!bill) {
        done();
        return;
    }
    const QString roomCode = roomCodeFor(bill->party_user_id, userId);
    const QString roomKey = KeyGenerator::generateKeyFromRoomCode(roomCode);
    // A caller that gives no mounted check counts as still on screen.
    const auto mounted = [screens] { return !screens.mounted || screens.mounted(); };
    std::function<void()> closeLoading;
    if (mounted() && screens.loading) {
        closeLoading = screens.loading();
    }
    // Shared by the steps below, so the dialog closes exactly once.
    auto finish = std::make_shared<std::function<void(const Delivered &)>>(
        [screens, mounted, closeLoading, done](const Delivered &outcome) {
            // Once the screen is gone, message and dialog are skipped and only the completion
            // runs.
            if (mounted()) {
                if (outcome.ok) {
                    const QString text = outcome.message.isEmpty()
                                             ? QStringLiteral("Invoice PDF sent successfully")
                                             : outcome.message;
                    if (screens.snackBar) {
                        screens.snackBar(text);
                    } else {
                        presentNotice({Notice::Kind::SnackBar, text, {}, {}});
                    }
                } else {
                    const QString text =
                        QStringLiteral("Failed to send Invoice: ") + outcome.message;
                    if (screens.warning) {
                        screens.warning(text);
                    } else {
                        showWarning(text);
                    }
                }
                // closeLoading is empty when no dialog was opened, and a missing canPop counts as
                // yes.
                if (closeLoading && (!screens.canPop || screens.canPop())) {
                    closeLoading();
                }
            }
            done();
        });
    // The bill is copied inside, so the loaded reply need not outlive this call. The files object
    // must, as it is the completion's context and owns the folder of the PDF.
    files._generatePdfFile(
        *loaded, sources,
        Completion<std::optional<QString>>(
            &files, [finish, delivery, roomCode, roomKey](const std::optional<QString> &path) {
                if (!path) {
                    (*finish)({false, QStringLiteral("Exception: PDF generation failed")});
                    return;
                }
                const Delivery deliver = delivery ? delivery : &saveToSentDocuments;
                // The path points into that private folder, so a delivery has to read the file
                // while the BillPdfFile is alive.
                deliver(roomCode, roomKey, *path,
                        [finish](const Delivered &outcome) { (*finish)(outcome); });
            }));
}

// The Windows print spooler of winspool.drv: the installed printers and raw documents.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runner/plugins/print_spooler/PrintSpooler.h"

namespace {

// Zero-filled native memory, released on every way out.
struct WinSpoolBlock {
    // At least one byte is allocated, so data() gives a usable pointer even for an empty document.
    explicit WinSpoolBlock(size_t size) : bytes(size ? size : 1, 0) {}
    void *data() { return bytes.data(); }
    std::vector<unsigned char> bytes;
};

std::wstring winSpoolText(const QString &text) {
    return text.toStdWString();  // NUL-terminated by c_str()
}

class WinSpooler final : public runner::PrintSpooler {
public:
    std::optional<QStringList> installedPrinters() override {
        DWORD needed = 0;
        DWORD count = 0;
        const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
        // The first call has no buffer and is there to learn the size, so its result is ignored.
        // Level 4 must match the PRINTER_INFO_4W cast below.
        EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
        if (needed == 0) {
            return QStringList();
        }
        // Sized by the bytes asked for, not by the number of printers: the name strings lie in the
        // same block as the structures. They are copied into the list before the block is freed.
        WinSpoolBlock block(needed);
        if (!EnumPrintersW(flags, nullptr, 4, static_cast<LPBYTE>(block.data()), needed, &needed,
                           &count)) {
            return std::nullopt;
        }
        QStringList names;
        const auto *info = static_cast<const PRINTER_INFO_4W *>(block.data());
        for (DWORD i = 0; i < count; ++i) {
            names.append(QString::fromWCharArray(info[i].pPrinterName));
        }
        return names;
    }

    bool rawPrint(const QString &printer, const QString &document,
                  const QByteArray &data) override {
        const std::wstring name = winSpoolText(printer);
        std::wstring docName = winSpoolText(document);
        std::wstring dataType = winSpoolText(QStringLiteral("RAW"));
        // WritePrinter takes a non-const pointer, so it is given a copy of the caller's bytes.
        WinSpoolBlock copy(size_t(data.size()));
        DOC_INFO_1W info;
        std::memset(&info, 0, sizeof info);
        HANDLE handle = nullptr;
        DWORD written = 0;

        if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &handle, nullptr)) {
            return false;
        }
        info.pDocName = docName.data();
        info.pOutputFile = nullptr;
        info.pDatatype = dataType.data();
        // Zero means that no job was started, so there is no page or document to end and just the
        // handle is closed. Level 1 matches DOC_INFO_1W.
        if (StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
            ClosePrinter(handle);
            return false;
        }
        StartPagePrinter(handle);
        if (!data.isEmpty()) {
            std::memcpy(copy.data(), data.constData(), size_t(data.size()));
        }
        // The result is held back until page, document and handle are closed, in the reverse order
        // of their opening, so a failed write cleans up too.
        const BOOL ok = WritePrinter(handle, copy.data(), DWORD(data.size()), &written);
        EndPagePrinter(handle);
        EndDocPrinter(handle);
        ClosePrinter(handle);
        // A short write counts as a failure: 60 of 100 bytes gives false even when the call itself
        // succeeded.
        return ok && written == DWORD(data.size());
    }
};

}  // namespace

namespace runner {

std::unique_ptr<PrintSpooler> makeSystemSpooler() {
    return std::make_unique<WinSpooler>();
}

}  // namespace runner

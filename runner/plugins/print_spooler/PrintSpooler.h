#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace runner {

// The operating system's print spooler: its installed printers and raw documents of
// one page, the bytes passed through unchanged.
class PrintSpooler {
public:
    virtual ~PrintSpooler() = default;
    // None when the spooler cannot be asked.
    virtual std::optional<QStringList> installedPrinters() = 0;
    // True when every byte reached the spooler. A printer that is not installed gives
    // false before any document is started.
    virtual bool rawPrint(const QString &printer, const QString &document,
                          const QByteArray &data) = 0;
};

// This platform's spooler: CUPS on Linux, winspool on Windows.
std::unique_ptr<PrintSpooler> makeSystemSpooler();

}  // namespace runner

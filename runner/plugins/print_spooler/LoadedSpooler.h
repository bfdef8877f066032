#pragma once

#include <QString>

#include <memory>

#include "runner/plugins/print_spooler/PrintSpooler.h"

class QLibrary;

namespace runner {

// A spooler that lives in a module loaded on first use. Until the module loads, and when
// it cannot, the spooler cannot be asked and prints nothing.
class LoadedSpooler final : public PrintSpooler {
public:
    // module: the library's base name, loaded by its absolute path in folder (beside the
    // executable when empty), never looked for where the system's loader looks.
    explicit LoadedSpooler(QString module, QString server = {}, QString folder = {});
    ~LoadedSpooler() override;

    std::optional<QStringList> installedPrinters() override;
    bool rawPrint(const QString &printer, const QString &document, const QByteArray &data) override;

    // Whether the module is loaded (false before the first call).
    bool isLoaded() const { return m_spooler != nullptr; }

private:
    PrintSpooler *spooler();

    QString m_module;
    QString m_server;
    QString m_folder;
    bool m_tried = false;
    std::unique_ptr<QLibrary> m_library;
    std::unique_ptr<PrintSpooler> m_spooler;
};

}  // namespace runner

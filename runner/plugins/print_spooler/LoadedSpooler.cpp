/*
 * Stands in for a spooler whose code is in a separate library, and forwards both calls to it. The
 * first call loads the library, asks its entry function for the spooler and keeps both; later
 * calls reuse that result, whether it was a spooler or nothing.
 */
#include "runner/plugins/print_spooler/LoadedSpooler.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

#include "engine/LogCategory.h"
#include "engine/ModulePath.h"
#include "runner/plugins/print_spooler/CupsModule.h"

namespace runner {

namespace {
TANDIRO_LOGGING_CATEGORY(lcLoadedSpooler, "tandiro.runner.spooler")
using SpoolerEntry = PrintSpooler *(*)(const char *);
}  // namespace

LoadedSpooler::LoadedSpooler(QString module, QString server, QString folder)
    : m_module(std::move(module)), m_server(std::move(server)), m_folder(std::move(folder)) {}

LoadedSpooler::~LoadedSpooler() {
    // The spooler's code is in the module: it goes first. The module itself stays loaded.
    m_spooler.reset();
}

PrintSpooler *LoadedSpooler::spooler() {
    if (m_tried) {
        return m_spooler.get();
    }
    // Set before the attempt, so a failed load is not repeated: later calls get the null m_spooler
    // at once.
    m_tried = true;
    const QString place = engine::modulePath(m_module, m_folder);
    if (!place.isEmpty()) {
        auto library = std::make_unique<QLibrary>(place);
        // resolve() loads the library itself and gives null for a failed load as well as for a
        // missing symbol, so one check covers both. The cast is unchecked: SpoolerEntry must keep
        // the signature declared in CupsModule.h.
        const auto entry = reinterpret_cast<SpoolerEntry>(library->resolve(kTandiroCupsEntry));
        if (!entry) {
            qCDebug(lcLoadedSpooler) << "the print spooler module" << place << "did not load";
            return nullptr;
        }
        const QByteArray server = m_server.toUtf8();
        m_spooler.reset(entry(server.constData()));
        m_library = std::move(library);
        return m_spooler.get();
    }
    qCDebug(lcLoadedSpooler) << "the print spooler module" << m_module << "did not load";
    return nullptr;
}

std::optional<QStringList> LoadedSpooler::installedPrinters() {
    PrintSpooler *loaded = spooler();
    return loaded ? loaded->installedPrinters() : std::nullopt;
}

bool LoadedSpooler::rawPrint(const QString &printer, const QString &document,
                             const QByteArray &data) {
    PrintSpooler *loaded = spooler();
    return loaded && loaded->rawPrint(printer, document, data);
}

std::unique_ptr<PrintSpooler> makeSystemSpooler() {
    return std::make_unique<LoadedSpooler>(QString::fromLatin1(kTandiroCupsModule));
}

}  // namespace runner

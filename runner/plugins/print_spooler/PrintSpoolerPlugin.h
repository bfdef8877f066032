#pragma once

#include <memory>

namespace engine {
class PluginRegistrar;
}

namespace runner {

class PrintSpooler;

// The print spooler channel: "listPrinters" answers the installed printers' names;
// "rawPrint" {printer, document, data (base64)} answers whether every byte reached
// the spooler. Without a spooler of its own it uses the system's.
void registerPrintSpoolerPlugin(engine::PluginRegistrar *registrar,
                                std::shared_ptr<PrintSpooler> spooler = {});

}  // namespace runner

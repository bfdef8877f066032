/*
 * Answers the print channel by turning JSON arguments into spooler calls and their results back
 * into JSON. Arguments are checked and decoded before the spooler is touched, so a malformed
 * request reaches no printer. The handler shares ownership of the spooler and so keeps it alive.
 */
#include "runner/plugins/print_spooler/PrintSpoolerPlugin.h"

#include "engine/ChannelNames.h"
#include "engine/MethodChannel.h"
#include "engine/PluginRegistrar.h"
#include "runner/plugins/print_spooler/PrintSpooler.h"

namespace runner {

namespace {

// Empty when the arguments are no object, the key is missing or its value is not a string; an
// empty string still counts as given. The order matters, as indexing needs an object that has the
// key.
std::optional<QString> spoolerTextArg(const engine::Json &args, const char *key) {
    if (!args.is_object() || !args.contains(key) || !args[key].is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(args[key].get<std::string>());
}

}  // namespace

void registerPrintSpoolerPlugin(engine::PluginRegistrar *registrar,
                                std::shared_ptr<PrintSpooler> spooler) {
    if (!spooler) {
        spooler = makeSystemSpooler();
    }
    engine::MethodChannel(registrar->messenger(), QLatin1String(engine::channels::kPrintSpooler),
                          engine::BinaryMessenger::Side::Platform)
        .setMethodCallHandler([spooler](const engine::MethodCall &call,
                                        engine::MethodResult result) {
            if (call.method == QLatin1String("listPrinters")) {
                const auto names = spooler->installedPrinters();
                // No printers is a success with an empty list; the error is kept for a spooler
                // that gave no answer.
                if (!names) {
                    result.error(QStringLiteral("unavailable"),
                                 QStringLiteral("the print spooler cannot be asked"));
                    return;
                }
                engine::Json list = engine::Json::array();
                for (const QString &name : *names) {
                    list.push_back(name.toStdString());
                }
                result.success(list);
            } else if (call.method == QLatin1String("rawPrint")) {
                const auto printer = spoolerTextArg(call.arguments, "printer");
                const auto data = spoolerTextArg(call.arguments, "data");
                const auto document = spoolerTextArg(call.arguments, "document");
                if (!printer || !data) {
                    result.error(QStringLiteral("bad_args"),
                                 QStringLiteral("rawPrint needs a printer and data"));
                    return;
                }
                // Without the abort flag, invalid characters would be skipped and altered bytes
                // printed. "SGk=" decodes to the two bytes of "Hi", while "SG*=" is refused.
                const auto decoded = QByteArray::fromBase64Encoding(
                    data->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded) {
                    result.error(QStringLiteral("bad_args"), QStringLiteral("data is not base64"));
                    return;
                }
                // A failed print is a successful answer of false, not a channel error. A missing
                // document name becomes an empty title.
                result.success(spooler->rawPrint(*printer, document.value_or(QString()), *decoded));
            } else {
                result.notImplemented();
            }
        });
}

}  // namespace runner

/*
 * Turns the "openFile" and "openFiles" calls into a FileSelectorRequest, hands it to a chooser and
 * sends the chosen paths back as JSON. The arguments are checked and converted first, so a refused
 * request shows no dialog. The chooser answers through a callback that carries the call's result,
 * so the reply can go out long after the handler has returned. Whether the call was "openFile"
 * decides both how many files may be picked and the shape of the reply.
 */
#include "runner/plugins/file_selector/FileSelectorPlugin.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QStandardPaths>

#include "engine/ChannelNames.h"
#include "engine/MethodChannel.h"
#include "engine/PluginRegistrar.h"

namespace runner {

namespace {

using engine::Json;

// A value of another type reads the same as a missing one: the number 5 as a label gives an empty
// string, and the caller's default applies.
QString selectorText(const Json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// One filter per group; extensions that are not plain letters and digits are dropped,
// so a caller's text never becomes a pattern of its own.
bool readSelectorRequest(const Json &args, FileSelectorRequest &request) {
    // Null arguments pass as a request with no filters; a list or a bare string is refused.
    if (!args.is_null() && !args.is_object()) {
        return false;
    }
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    if (args.is_object()) {
        request.initialDirectory = selectorText(args.value("initialDirectory", Json()));
        const Json groups = args.value("acceptedTypeGroups", Json::array());
        if (!groups.is_array()) {
            return false;
        }
        for (const Json &group : groups) {
            if (!group.is_object()) {
                return false;
            }
            QStringList patterns;
            for (const Json &extension : group.value("extensions", Json::array())) {
                const QString text = selectorText(extension);
                // "png" becomes "*.png", while "*" and "tar.gz" are skipped without failing the
                // request.
                if (plain.match(text).hasMatch()) {
                    patterns << QStringLiteral("*.") + text;
                }
            }
            // A group left without patterns adds no filter. If that happens to all groups,
            // nameFilters stays empty and the dialog gets no filter at all.
            if (patterns.isEmpty()) {
                continue;
            }
            QString label = selectorText(group.value("label", Json()));
            // Parentheses mark off the patterns in a Qt name filter, so the label must not bring
            // its own: "Photos (raw)" with png and jpg gives "Photos raw (*.png *.jpg)".
            label.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
            // Both texts go in through one arg() call, so a "%2" inside the label is not replaced
            // by the patterns.
            request.nameFilters << QStringLiteral("%1 (%2)").arg(
                label.isEmpty() ? QStringLiteral("Files") : label, patterns.join(QLatin1Char(' ')));
        }
    }
    if (request.initialDirectory.isEmpty()) {
        request.initialDirectory =
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    }
    return true;
}

}  // namespace

FileChooser dialogFileChooser() {
    return [](const FileSelectorRequest &request, std::function<void(QStringList)> done) {
        auto *dialog = new QFileDialog(nullptr, QString(), request.initialDirectory);
        dialog->setObjectName(QStringLiteral("FileSelectorDialog"));
        dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles
                                             : QFileDialog::ExistingFile);
        if (!request.nameFilters.isEmpty()) {
            dialog->setNameFilters(request.nameFilters);
        }
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Exactly one answer: the chosen files, or none when the dialog closes without.
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                         [done, answered](const QStringList &files) {
                             *answered = true;
                             done(files);
                         });
        // The flag is shared by both handlers, which outlive this function. Closing without a
        // choice leaves it false, and the empty list sent here stands for a cancelled dialog.
        QObject::connect(dialog, &QFileDialog::finished, dialog, [done, answered](int) {
            if (!*answered) {
                *answered = true;
                done({});
            }
        });
        // open() returns at once; the answer comes later from the signal handlers above.
        dialog->open();
    };
}

void registerFileSelectorPlugin(engine::PluginRegistrar *registrar, FileChooser chooser) {
    if (!chooser) {
        chooser = dialogFileChooser();
    }
    engine::MethodChannel(registrar->messenger(), QLatin1String(engine::channels::kFileSelector),
                          engine::BinaryMessenger::Side::Platform)
        .setMethodCallHandler([chooser](const engine::MethodCall &call,
                                        engine::MethodResult result) {
            const bool one = call.method == QLatin1String("openFile");
            if (!one && call.method != QLatin1String("openFiles")) {
                result.notImplemented();
                return;
            }
            FileSelectorRequest request;
            request.multiple = !one;
            if (!readSelectorRequest(call.arguments, request)) {
                result.error(QStringLiteral("bad_arguments"),
                             QStringLiteral("acceptedTypeGroups must be a list of groups"));
                return;
            }
            chooser(request, [result, one](const QStringList &files) {
                if (one) {
                    // first() needs a non-empty list, so a cancelled choice is turned into null
                    // before it is reached.
                    result.success(files.isEmpty() ? Json() : Json(files.first().toStdString()));
                    return;
                }
                Json list = Json::array();
                for (const QString &file : files) {
                    list.push_back(file.toStdString());
                }
                result.success(list);
            });
        });
}

}  // namespace runner

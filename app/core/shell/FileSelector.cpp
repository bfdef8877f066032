/*
 * Turns the offered file groups into the channel's JSON arguments, asks the runner to open its
 * chooser and reduces the answer to an optional path. A failed call and an answer without a usable
 * path both reach the caller as an absent value; only the failure is logged.
 */
#include "core/shell/FileSelector.h"

#include <QLoggingCategory>

#include "core/shell/NativeChannels.h"
#include "engine/ChannelNames.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcFileSelector, "tandiro.shell.files")

void FileSelector::openFile(const QList<FileTypeGroup> &groups, QObject *context,
                            Completion<std::optional<QString>> done) {
    engine::Json list = engine::Json::array();
    for (const FileTypeGroup &group : groups) {
        engine::Json extensions = engine::Json::array();
        for (const QString &extension : group.extensions) {
            extensions.push_back(extension.toStdString());
        }
        // A group labelled Images with png and jpg becomes {"label": "Images", "extensions":
        // ["png", "jpg"]}.
        list.push_back({{"label", group.label.toStdString()}, {"extensions", extensions}});
    }
    NativeChannels::invoke(
        NativeChannels::channel(QLatin1String(engine::channels::kFileSelector)), context,
        QStringLiteral("openFile"), engine::Json{{"acceptedTypeGroups", list}},
        [done](const engine::MethodResponse &response) {
            if (!response.ok()) {
                qCDebug(lcFileSelector).noquote()
                    << "open file:" << NativeChannels::describe(response);
                done(std::nullopt);
                return;
            }
            // The type is checked before get, which throws on a value that is not a string.
            if (response.value.is_string() && !response.value.get<std::string>().empty()) {
                done(QString::fromStdString(response.value.get<std::string>()));
            } else {
                done(std::nullopt);
            }
        });
}

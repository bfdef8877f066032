/*
 * Serves the address roles from one origin string held in the app container, so a single setOrigin
 * changes all of them except the download page.
 */
#include "core/gateway/Urls.h"

#include <QUrl>

#include "core/container/ProviderContainer.h"

namespace {

QString normalise(QString origin) {
    origin = origin.trimmed();
    // An empty origin stays empty instead of becoming a bare "/".
    if (!origin.isEmpty() && !origin.endsWith(QLatin1Char('/'))) {
        origin.append(QLatin1Char('/'));
    }
    return origin;
}

QString defaultOrigin() {
    const QString fromEnv = qEnvironmentVariable("TANDIRO_SERVER_ORIGIN");
    // A variable holding only spaces counts as unset.
    if (!fromEnv.trimmed().isEmpty()) {
        return normalise(fromEnv);
    }
    return normalise(QStringLiteral(TANDIRO_SERVER_ORIGIN_DEFAULT));
}

const Provider<QString> serverOrigin{"serverOrigin", [] { return new QString(defaultOrigin()); }};

QString &origin() {
    return *appContainer().read(serverOrigin);
}

}  // namespace

QString Urls::baseurl() {
    return origin();
}
QString Urls::imgurl() {
    return origin();
}
QString Urls::deeplinkurl() {
    return origin();
}
QString Urls::apiBase() {
    return origin() + QStringLiteral("api/");
}
QString Urls::downloadUrl() {
    return QStringLiteral(TANDIRO_DOWNLOAD_URL_DEFAULT);
}

void Urls::setOrigin(const QString &value) {
    // A blank value runs defaultOrigin again, so TANDIRO_SERVER_ORIGIN, when set, still wins over
    // the build setting.
    origin() = value.trimmed().isEmpty() ? defaultOrigin() : normalise(value);
}

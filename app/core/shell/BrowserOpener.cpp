/*
 * Checks an address and hands the resulting URL to an opener. open() stops when acceptedUrl()
 * returns an invalid URL; otherwise it uses the opener that setOpener() left in the container's
 * slot, or QDesktopServices when that is empty.
 */
#include "core/shell/BrowserOpener.h"

#include <QDesktopServices>

#include "core/container/ProviderContainer.h"

namespace {

struct BrowserOpenerSlot {
    BrowserOpener::Opener opener;
};

const Provider<BrowserOpenerSlot> browserOpenerSlot{"browserOpener"};

}  // namespace

QUrl BrowserOpener::acceptedUrl(const QString &address) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && url.scheme().isEmpty()) {
        url = QUrl(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    }
    const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return {};
    }
    return url;
}

bool BrowserOpener::open(const QString &address) {
    const QUrl url = acceptedUrl(address);
    if (!url.isValid()) {
        return false;
    }
    const Opener &opener = appContainer().read(browserOpenerSlot)->opener;
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

void BrowserOpener::setOpener(Opener opener) {
    appContainer().read(browserOpenerSlot)->opener = std::move(opener);
}

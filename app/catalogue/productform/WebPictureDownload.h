#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"

class QNetworkAccessManager;

// A picture fetched for the product form.
struct WebPictureFile {
    bool ok = false;
    QString path;   // the saved file, when ok
    QString error;  // why not, for the debug log
};

// Fetches pictures for the product form with a plain GET (none of the gateway's
// headers: web addresses come from search results and must never see the token) and
// keeps them in a folder of this run that only this user can read.
//
// The addresses are outside input, and whatever is fetched is later uploaded as the
// product's picture: only http and https are fetched (a file: or qrc: address would
// hand over a local file), the body is capped, and it must decode as a picture before
// it is written.
class WebPictureDownload final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebPictureDownload)

public:
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kTimeoutMs = 30000;

    WebPictureDownload();
    ~WebPictureDownload() override;

    static WebPictureDownload &instance();

    // Fetches address into the private folder as fileName (a bare name; a clash gets a
    // number added). done runs once on a later turn, unless the context has gone.
    void download(const QString &address, const QString &fileName, QObject *context,
                  Completion<WebPictureFile> done);

    // The private folder (made on first use, 0700); empty when it cannot be made.
    QString folder();

    static bool isFetchable(const QUrl &url);
    // The stored product picture of that name below the server origin; none for an
    // empty name, the word null, or a name that would leave the folder ("/", "\", "..").
    static std::optional<QUrl> storedPictureUrl(const QString &name);

private:
    void fail(const Completion<WebPictureFile> &done, const QString &error);

    QNetworkAccessManager *m_network;
    std::unique_ptr<QTemporaryDir> m_dir;
};

inline const Provider<WebPictureDownload> webPictureDownloadProvider{"webPictureDownload"};

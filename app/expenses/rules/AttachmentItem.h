#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One attachment of an entry: a local file picked in the entry sheet, or the address of
// one the server holds. Exactly one of the two is set.
struct AttachmentItem {
    std::optional<QString> file{};
    std::optional<QString> url{};

    static AttachmentItem fromFile(const QString &path) { return {path, std::nullopt}; }
    static AttachmentItem fromUrl(const QString &address) { return {std::nullopt, address}; }

    // A local file's own name; an address's last "/"-separated part, without its query.
    QString name() const;
    // A picture by its name: .jpg, .jpeg, .png, .webp, .gif.
    bool isImage() const;

    // The addresses of an entry's attachment texts, in order: blank texts dropped, a text
    // beginning with "http" kept as it is, any other put after base with one "/" between.
    static QStringList urlsFrom(const QList<QString> &texts, const QString &base);
    // Whether an address may be fetched: only one on the file server itself (the scheme,
    // host and port of base). Any other is shown as a file without a preview, so an entry
    // cannot make the app reach out to a host it names.
    static bool mayFetch(const QString &address, const QString &base);
};

/*
 * Names an attachment, tells pictures from other files by that name, and turns stored attachment
 * texts into full addresses. mayFetch() then compares such an address with the server's base.
 */
#include "expenses/rules/AttachmentItem.h"

#include <QFileInfo>
#include <QUrl>

QString AttachmentItem::name() const {
    if (file) {
        return QFileInfo(*file).fileName();
    }
    const QString address = url.value_or(QString());
    const QString path = QUrl(address).path();
    // "/a/b.pdf?x=1" has the path "/a/b.pdf" and gives "b.pdf". Where no path can be read, the
    // whole text is split instead.
    return (path.isEmpty() ? address : path).section(QLatin1Char('/'), -1);
}

bool AttachmentItem::isImage() const {
    const QString lower = name().toLower();
    for (const char *end : {".jpg", ".jpeg", ".png", ".webp", ".gif"}) {
        if (lower.endsWith(QLatin1String(end))) {
            return true;
        }
    }
    return false;
}

QStringList AttachmentItem::urlsFrom(const QList<QString> &texts, const QString &base) {
    QStringList urls;
    for (const QString &text : texts) {
        if (text.trimmed().isEmpty()) {
            continue;
        }
        if (text.startsWith(QLatin1String("http"))) {
            urls << text;
            continue;
        }
        // Slashes are trimmed on both sides of the join, so "x//" and "/a.png" give "x/a.png".
        QString head = base;
        QString tail = text;
        while (head.endsWith(QLatin1Char('/'))) {
            head.chop(1);
        }
        while (tail.startsWith(QLatin1Char('/'))) {
            tail.remove(0, 1);
        }
        urls << head + QLatin1Char('/') + tail;
    }
    return urls;
}

bool AttachmentItem::mayFetch(const QString &address, const QString &base) {
    const QUrl url(address);
    const QUrl server(base);
    // A missing port counts as 443 under https and as 80 otherwise, so an address that spells out
    // the default port still matches a base without one. An address without a host is refused.
    return url.isValid() && !url.host().isEmpty() &&
           url.scheme().compare(server.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(server.host(), Qt::CaseInsensitive) == 0 &&
           url.port(url.scheme() == QLatin1String("https") ? 443 : 80) ==
               server.port(server.scheme() == QLatin1String("https") ? 443 : 80);
}

/*
 * Looks up a phone number on the defaulter endpoint, shares an on-screen card as a PNG file, and
 * asks for contacts permission before an entry is prepared. Steps that depend on the desktop go
 * through a replaceable set of callbacks, which start out as stubs that refuse. Sharing and
 * contact work is put off to a later event-loop turn, with changed() emitted both before and after
 * it so views can follow. Defaulter replies gather in one map that keeps its earlier entries.
 */
#include "state/AddCustomerProvider.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTimer>

#include "core/base/Notices.h"
#include "core/base/PrivateTemp.h"
#include "core/gateway/Api.h"
#include "engine/LogCategory.h"

#ifndef TANDIRO_SHARE_NAME
// Applies when the build sets no name of its own. It must be a string literal, because shareText()
// passes it to QStringLiteral.
#define TANDIRO_SHARE_NAME "Tandiro"
#endif

TANDIRO_LOGGING_CATEGORY(lcCustomer, "tandiro.customer")

ContactShareServices ContactShareServices::desktop() {
    // renderCard stays empty here, so captureAndShare() has to test it before the call.
    ContactShareServices services;
    // Nothing below the screens can take a file; the widgets layer puts in its share dialog.
    services.share = [](const QString &file, const QString &, const QString &) {
        qCDebug(lcCustomer) << "no share dialog for" << file;
        return false;
    };
    services.requestContactsPermission = [] { return false; };
    services.openAppSettings = [] { qCDebug(lcCustomer) << "no settings page for contacts here"; };
    return services;
}

AddCustomerProvider::AddCustomerProvider() : m_services(ContactShareServices::desktop()) {}

void AddCustomerProvider::check_defaltor_status(const QString &phone, Completion<> done) {
    Api::request(
        QStringLiteral("barvin defaulter market check Api"), HttpMethod::get,
        ApiHandler(
            this,
            [this](const ApiReply &reply) {
                if (!reply.isEmptyText()) {
                    // Both lookups fall back to end() when the reply is no object, which lets one
                    // condition below cover every malformed shape.
                    const auto status =
                        reply.isObject() ? reply.json.find("status") : reply.json.end();
                    const auto data = reply.isObject() ? reply.json.find("data") : reply.json.end();
                    // The order matters: status is dereferenced only after the end() test. A plain
                    // {"status": false} passes as readable and merges nothing, while {"status":
                    // true} without an object in data is logged as unreadable.
                    if (!reply.isObject() || status == reply.json.end() || !status->is_boolean() ||
                        (status->get<bool>() && (data == reply.json.end() || !data->is_object()))) {
                        qCDebug(lcCustomer) << "APi Responce list lenth error "
                                            << "unreadable defaulter reply";
                    } else if (status->get<bool>()) {
                        // Merging is by key: {A:1, B:2} with a reply of {B:3} becomes {A:1, B:3}.
                        // Numbers that were checked earlier stay in the map.
                        Json merged = m_defaulters;
                        for (const auto &[key, value] : data->items()) {
                            merged[key] = value;
                        }
                        m_defaulters = std::move(merged);
                    }
                }
                Q_EMIT changed();
            }),
        Json{{"phone", phone.toStdString()}}, QStringLiteral("barvin/defaulter/market_check"),
        std::move(done));
}

QString AddCustomerProvider::shareText() {
    const QStringList lines{
        QStringLiteral("Scan my Pellumo Profile QR and connect with me instantly! Whether you "
                       "want to chat, call, explore what I do, or check my business/services — "
                       "everything is just one scan away. Just scan it and connect with me "
                       "instantly on India’s all-in-one smart app."),
        QString(),
        QStringLiteral("With Pellumo, you get the power of:"),
        QStringLiteral("💬 Messaging made simple"),
        QStringLiteral("📞 HD Audio & Video Calls"),
        QStringLiteral("📒 Barvin Book for payments & tracking"),
        QStringLiteral("🏪 Business Listing & Product Showcase"),
        QStringLiteral("🛠 Services & Local Solutions"),
        QStringLiteral("📈 Smart business growth tools"),
        QStringLiteral("🔔 Quick updates, statuses & more"),
        QString(),
        QStringLiteral("I’m using Pellumo to manage both personal connections and business "
                       "communication, and it has made life easier, faster, and smarter."),
        QString(),
        QStringLiteral("Scan the QR & let’s connect on ") + QStringLiteral(TANDIRO_SHARE_NAME) +
            QStringLiteral(" — Your all-in-one Indian app, made with ") + QChar(0x2764) +
            QChar(0xFE0F),
    };
    return lines.join(QLatin1Char('\n'));
}

// The result says that the attempt has ended, not that a file was shared; lastSharedFile() tells
// whether one was written.
void AddCustomerProvider::captureAndShare(Completion<bool> done) {
    m_sharing = true;
    Q_EMIT changed();
    // A later turn, so the spinner shows before the card is drawn.
    QTimer::singleShot(0, this, [this, done] {
        // The card may have been destroyed since the call; the guarded pointer then gives null and
        // the picture stays null.
        QObject *card = m_card.data();
        const QImage picture =
            card != nullptr && m_services.renderCard ? m_services.renderCard(card) : QImage();
        // Stays empty when there is no card, no renderer or no picture, so the one test below
        // covers all these cases.
        QByteArray png;
        if (!picture.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
        }
        if (!png.isEmpty()) {
            const QString file =
                privatetemp::newFile(QStringLiteral("share"), QStringLiteral("png"));
            // QSaveFile puts the data under the final name only on commit(), so a short write
            // leaves no half-written picture there.
            QSaveFile out(file);
            if (!file.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(png) == png.size() &&
                out.commit()) {
                // Set before the share callback runs and kept even if that callback returns false.
                // A failed write leaves the earlier path.
                m_lastFile = file;
                if (m_services.share) {
                    m_services.share(file, QStringLiteral("image/png"), shareText());
                }
            }
        }
        // Cleared before the signal, so listeners that read sharing() already see the end state.
        m_sharing = false;
        Q_EMIT changed();
        done(true);
    });
}

void AddCustomerProvider::addContact(QObject *context, const QString &name, const QString &number,
                                     Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const QPointer<QObject> screen(context);
    Q_EMIT changed();
    // The provider is the timer's context, so the step is dropped if the provider is destroyed
    // first and the captured this stays valid.
    QTimer::singleShot(0, this, [this, screen, name, number, done] {
        // An unset callback counts as a refusal.
        const bool granted =
            m_services.requestContactsPermission && m_services.requestContactsPermission();
        if (!granted) {
            // The warning needs a living screen, but the settings callback and the false result
            // follow a refusal either way.
            if (screen) {
                showWarning(QStringLiteral("Permission to access contacts was denied"));
            }
            if (m_services.openAppSettings) {
                m_services.openAppSettings();
            }
            Q_EMIT changed();
            done(false);
            return;
        }
        // The entry is prepared only; nothing here keeps an address book.
        qCDebug(lcCustomer) << "contact prepared for" << name.size() << "character name,"
                            << number.size() << "digits";
        Q_EMIT changed();
        done(true);
    });
}

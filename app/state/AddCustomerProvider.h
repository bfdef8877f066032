#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "models/rules/JsonInstances.h"

// What the contact and share steps need of the desktop. There is no address book here: the
// contacts permission answers "denied". The widgets layer shares files through its
// file-share dialog.
struct ContactShareServices {
    // The shown card as a picture at pixel ratio 1; a null picture when it is not shown.
    std::function<QImage(QObject *card)> renderCard;
    // Hands a written file and a text on; false when nothing could take them.
    std::function<bool(const QString &file, const QString &mimeType, const QString &text)> share;
    std::function<bool()> requestContactsPermission;
    std::function<void()> openAppSettings;

    // The desktop's own below the screens: no card renderer and no share (the widgets layer
    // adds both), no contacts.
    static ContactShareServices desktop();
};

// The customer side of the account: the defaulter check of a party's number, the profile
// QR card shared as a picture, and the contact card the linked-devices screen scans.
class AddCustomerProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddCustomerProvider)
public:
    using Json = nlohmann::ordered_json;

    AddCustomerProvider();
    void setServices(ContactShareServices services) { m_services = std::move(services); }
    const ContactShareServices &services() const { return m_services; }

    // The card the QR tab shows; the share renders it while it is shown.
    void setCardKey(QObject *card) { m_card = card; }
    QObject *cardKey() const { return m_card.data(); }
    bool sharing() const { return m_sharing; }
    // phone text -> the server's entry ({self, market, ...}); only grows.
    const Json &defaulterMap() const { return m_defaulters; }

    // GET barvin/defaulter/market_check {phone}; a status true merges its data in.
    void check_defaltor_status(const QString &phone, Completion<> done = {});
    // Always answers true; a card that is not shown shares nothing.
    void captureAndShare(Completion<bool> done = {});
    // True when the contacts permission was granted and the entry prepared.
    void addContact(QObject *context, const QString &name, const QString &number,
                    Completion<bool> done = {});

    // The text that goes with the shared card.
    static QString shareText();
    // The file the last share wrote; empty when none was written.
    QString lastSharedFile() const { return m_lastFile; }

Q_SIGNALS:
    void changed();

private:
    ContactShareServices m_services;
    QPointer<QObject> m_card;
    bool m_sharing = false;
    Json m_defaulters = Json::object();
    QString m_lastFile;
};

inline const Provider<AddCustomerProvider> addCustomerProvider{"addCustomerProvider"};

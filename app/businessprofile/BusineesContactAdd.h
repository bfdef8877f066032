#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

// One contact person of the business. The first person's name is kept in the business
// profile provider instead.
struct PersonContact {
    QString title = QStringLiteral("Mr.");
    QString name;
    QString position = QStringLiteral("CEO");
    QString phone;
    QStringList additionalMobiles;
    QStringList emails{QString()};
    bool isPrimary = true;
    bool receiveCalls = true;
    bool receiveNotifications = false;
};

// The wizard's contact page: one or more contact persons with their numbers and e-mails.
class BusineesContactAdd final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusineesContactAdd)
public:
    explicit BusineesContactAdd(QWidget *parent = nullptr);

    const QList<PersonContact> &persons() const { return m_persons; }
    QString personName(int n) const;

    void addNewPerson();
    void removePerson(int n);
    void addAdditionalMobile(int n);
    void removeAdditionalMobile(int n, int index);
    void removeEmail(int n, int index);

private:
    void rebuild();
    QWidget *personForm(int n);

    QList<PersonContact> m_persons{PersonContact{}};
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
};

#pragma once

#include <QHash>
#include <QString>

// Numbers the requests of one kind, so that only the reply to the latest one is
// applied. A reply overtaken by a newer request of its kind changes nothing, not even
// the loading flags: the newer request owns them now.
//
//   const auto ticket = m_dashboardSeq.next();
//   ... in the reply handler: if (!m_dashboardSeq.isLatest(ticket)) return;
class RequestSequence {
public:
    using Ticket = quint64;

    Ticket next() { return ++m_latest; }
    bool isLatest(Ticket ticket) const { return ticket == m_latest; }
    Ticket latest() const { return m_latest; }

private:
    Ticket m_latest = 0;
};

// One sequence per key, for kinds that run side by side for different keys (one party's
// pages per bill type): only requests of the same key overtake each other.
class RequestSequences {
public:
    using Ticket = RequestSequence::Ticket;

    Ticket next(const QString &key) { return m_sequences[key].next(); }
    bool isLatest(const QString &key, Ticket ticket) const {
        const auto it = m_sequences.constFind(key);
        return it != m_sequences.constEnd() && it->isLatest(ticket);
    }

private:
    QHash<QString, RequestSequence> m_sequences;
};

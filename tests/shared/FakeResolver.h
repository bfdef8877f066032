#pragma once

#include <QHostAddress>
#include <QHostInfo>

#include <vector>

#include "core/connectivity/HostResolver.h"

// A resolver the test answers by hand, in any order and as late as it likes.
class FakeResolver final : public HostResolver {
public:
    enum class Answer { Address, NoAddress, NullAddress, NotFound };

    struct Lookup {
        int id;
        QString name;
        std::function<void(const QHostInfo &)> done;
        bool aborted = false;
    };

    int lookupHost(const QString &name, std::function<void(const QHostInfo &)> done) override {
        m_lookups.push_back({++m_last, name, std::move(done)});
        return m_last;
    }

    void abortHostLookup(int id) override {
        for (auto &lookup : m_lookups) {
            if (lookup.id == id) {
                lookup.aborted = true;
            }
        }
    }

    // Delivers an answer to look-up number index (0 is the first started), even one
    // given up already: that is how a late answer looks.
    void answer(std::size_t index, Answer kind) {
        QHostInfo info;
        info.setHostName(m_lookups.at(index).name);
        switch (kind) {
            case Answer::Address:
                info.setAddresses({QHostAddress(QHostAddress::LocalHost)});
                break;
            case Answer::NoAddress:
                break;
            case Answer::NullAddress:
                info.setAddresses({QHostAddress()});
                break;
            case Answer::NotFound:
                info.setError(QHostInfo::HostNotFound);
                info.setErrorString(QStringLiteral("Host not found"));
                break;
        }
        m_lookups.at(index).done(info);
    }
    void answerLast(Answer kind) { answer(m_lookups.size() - 1, kind); }

    const std::vector<Lookup> &lookups() const { return m_lookups; }

private:
    std::vector<Lookup> m_lookups;
    int m_last = 0;
};

#pragma once

#include <QByteArray>
#include <QSemaphore>
#include <QThread>

#include <utility>
#include <vector>

namespace bench {

// Answers each request with the body of the first route whose text the request line
// holds, on 127.0.0.1 from its own thread, so that the thread under measurement only
// receives. An empty route text matches every request. A route text given more than once
// answers with each of its bodies in turn, as a list that changes between reads.
class ReplyServer final : public QThread {
public:
    using Routes = std::vector<std::pair<QByteArray, QByteArray>>;
    explicit ReplyServer(Routes routes) : m_routes(std::move(routes)) {}
    ~ReplyServer() override;
    Q_DISABLE_COPY_MOVE(ReplyServer)

    // Starts listening; 0 when no port could be had.
    quint16 open();

protected:
    void run() override;

private:
    Routes m_routes;
    std::vector<int> m_turns;
    quint16 m_port = 0;
    QSemaphore m_ready;
};

}  // namespace bench

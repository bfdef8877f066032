/*
 * Serves canned HTTP replies from a thread of its own. The server and its sockets are made inside
 * run(), so their signals are handled in that thread's event loop, while open() blocks on the
 * semaphore until the port is known or listening has failed. Each connection gathers its request
 * head, gets a body picked by the request line and is closed after the answer.
 */
#include "ReplyServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace bench {

ReplyServer::~ReplyServer() {
    quit();
    wait();
}

quint16 ReplyServer::open() {
    start();
    m_ready.acquire();
    return m_port;
}

void ReplyServer::run() {
    m_turns.assign(m_routes.size(), 0);
    QTcpServer server;
    if (server.listen(QHostAddress::LocalHost)) {
        m_port = server.serverPort();
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
                *request += socket->readAll();
                // The head may come in several pieces; nothing is answered before its closing
                // blank line.
                if (!request->contains("\r\n\r\n")) {
                    return;
                }
                const QByteArray line = request->left(request->indexOf("\r\n"));
                request->clear();
                QByteArray body = "{\"success\":false,\"status\":false}";
                for (size_t i = 0; i < m_routes.size(); ++i) {
                    if (!line.contains(m_routes[i].first)) {
                        continue;
                    }
                    std::vector<size_t> same;
                    for (size_t j = i; j < m_routes.size(); ++j) {
                        if (m_routes[j].first == m_routes[i].first) {
                            same.push_back(j);
                        }
                    }
                    // The count is kept at the first route with this text, so routes 0 and 2
                    // sharing a text answer with bodies 0, 2, 0, 2.
                    body = m_routes[same[size_t(m_turns[i]++) % same.size()]].second;
                    break;
                }
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                    "Connection: close\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n");
                socket->write(body);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    m_ready.release();
    exec();
}

}  // namespace bench

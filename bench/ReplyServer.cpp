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
    QTcpServer server;
    if (server.listen(QHostAddress::LocalHost)) {
        m_port = server.serverPort();
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
                *request += socket->readAll();
                if (!request->contains("\r\n\r\n")) {
                    return;
                }
                const QByteArray line = request->left(request->indexOf("\r\n"));
                request->clear();
                QByteArray body = "{\"success\":false,\"status\":false}";
                for (const auto &[route, reply] : m_routes) {
                    if (line.contains(route)) {
                        body = reply;
                        break;
                    }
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

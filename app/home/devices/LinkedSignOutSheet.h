#pragma once

#include <QWidget>

#include <functional>

class NavRoute;
class SwipeToConfirm;

// The sheet a swiped device row opens: swiping its button signs that one device out,
// and the sheet closes with the server's answer. The close icon sends nothing.
class LinkedSignOutSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkedSignOutSheet)
public:
    LinkedSignOutSheet(qint64 deviceId, QWidget *parent = nullptr);

    // closed runs once the sheet has gone, however it went.
    static NavRoute *open(QWidget *context, qint64 deviceId, std::function<void()> closed);

    SwipeToConfirm *button() const { return m_button; }

private:
    qint64 m_deviceId;
    SwipeToConfirm *m_button;
};

#pragma once

#include <QWidget>

// The root screen of a staff device that may not use the point of sale: a message, a
// sign-out action in the header and a button that leaves the application. Made by the
// screen registry in place of a refused screen (marked `refused`), its button leaves
// that page instead.
class NoAuthorized final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoAuthorized)
public:
    explicit NoAuthorized(QWidget *parent = nullptr);

    static QString message();

    // The sign-out confirmation, on the root navigator.
    void _showLogoutDialog();
    // What the Back button does.
    void _back();
    bool isRefusal() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

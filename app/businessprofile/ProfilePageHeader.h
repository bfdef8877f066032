#pragma once

#include <QWidget>

class QToolButton;

// The header of the profile's full-screen pages: in the primary colour, a back arrow that
// closes the page and the centred title.
class ProfilePageHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfilePageHeader)
public:
    explicit ProfilePageHeader(const QString &title, QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_back; }

private:
    QToolButton *m_back;
};

#pragma once

#include <QWidget>

class ChatUserListProvider;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QrImageStable;
class QrTimerText;

// Signing this desktop in with a phone of the same account: the server's code with its
// 60 s countdown and a refresh, and the steps to take on the phone. The state is the
// realtime link's; the screen asks for a code once it is shown, and leaving it ends the
// QR session (its handlers go, the connection closes).
class QrScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QrScreen)
public:
    explicit QrScreen(QWidget *parent = nullptr);
    ~QrScreen() override;

    // The code's side length for an available width.
    static int sideFor(int width);

    int side() const { return m_side; }
    bool sideBySide() const { return m_sideBySide; }
    QrImageStable *codePicture() const { return m_picture; }
    QString headingText() const;
    void close();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildCodeColumn();
    QWidget *buildStepsCard();
    void follow();
    void relayout();
    void openShell();

    ChatUserListProvider *m_link;
    bool m_started = false;
    int m_side = 0;
    bool m_sideBySide = false;
    QScrollArea *m_scroll = nullptr;
    QBoxLayout *m_body = nullptr;
    QWidget *m_codeColumn = nullptr;
    QWidget *m_steps = nullptr;
    QLabel *m_heading = nullptr;
    QWidget *m_card = nullptr;
    QWidget *m_spinner = nullptr;
    QrImageStable *m_picture = nullptr;
    QrTimerText *m_timer = nullptr;
    QWidget *m_veil = nullptr;
    QWidget *m_refresh = nullptr;
};

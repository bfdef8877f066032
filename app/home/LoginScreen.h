#pragma once

#include <QPointer>
#include <QWidget>

class CarouselSlider;
class FormTextField;
class QTimer;
class QVBoxLayout;
class RightPanel;
class TextEditingController;

// Sign-in by mobile number and one-time code. The number stage asks for a code; the
// code stage takes it (the number read-only, a pencil to edit it, the resend line).
// The requests and the stage live in AuthProvider; the screen owns its fields, the
// resend countdown and the slides. With the flag off a back request ends the
// application.
class LoginScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginScreen)
public:
    explicit LoginScreen(bool flag = false, QWidget *parent = nullptr);
    ~LoginScreen() override;

    bool flag() const { return m_flag; }
    int secondsLeft() const { return m_secondsLeft; }
    bool countdownRunning() const;
    bool isAgreed() const { return m_isAgreed; }
    QString versionText() const { return m_versionText; }
    CarouselSlider *carousel() const { return m_carousel; }

    // The countdown's tick; tests shorten it.
    static void setCountdownTickMs(int ms);

    // The four built-in slides: title and subtitle.
    struct Slide {
        QString image;
        QString title;
        QString subtitle;
    };
    static const QList<Slide> &slides();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void getdata();
    void _loadVersion();
    void buildMobileView();
    void rebuildResendLine();
    void rebuildConsent();
    void timerotp();
    void stopCountdown();
    void onMainButton();
    void onResend();
    void onEditNumber();
    void onAuthChanged();
    void openLink(const QString &key);

    bool m_flag;
    int m_secondsLeft = 60;
    QTimer *m_resendTimer;
    int m_currentSlide = 0;
    bool m_isAgreed = false;
    QString m_versionText;

    TextEditingController *m_mobile;
    TextEditingController *m_otp;
    QWidget *m_columnHost = nullptr;
    QVBoxLayout *m_column = nullptr;
    CarouselSlider *m_carousel = nullptr;
    QWidget *m_dots = nullptr;
    QWidget *m_form = nullptr;
    QPointer<FormTextField> m_mobileField;
    QPointer<FormTextField> m_otpField;
    QWidget *m_resendHolder = nullptr;
    QWidget *m_consentHolder = nullptr;
    QWidget *m_versionHolder = nullptr;
    RightPanel *m_rightPanel = nullptr;
    // What the form was last built for: the stage and whether a request runs.
    bool m_builtOtpStage = false;
    bool m_builtBusy = false;
};

/*
 * Signs a user in by phone number and one-time code, beside a carousel of slides. The sign-in
 * state owns the stage (number or code) and the busy flags; the screen remembers which of these
 * its form was built for and rebuilds it when they differ. The two text controllers outlive the
 * form, so typed text survives a rebuild, and they copy their text into the sign-in state. The
 * main button validates, checks the connection and the consent, then requests or submits the code.
 * A sent code starts the countdown that holds back the resend link.
 */
#include "home/LoginScreen.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "auth/AuthProvider.h"
#include "components/CustomAppBar.h"
#include "components/CustomeCheckbox.h"
#include "components/ElevetedButtonGradient.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/Loading.h"
#include "components/PrimaryAction.h"
#include "components/Regular.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/TintedSvg.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/PolicySite.h"
#include "core/i18n/TranslateX.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/PackageInfo.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "home/BottomBar.h"
#include "home/ShellPanes.h"
#include "state/CommonProvider.h"
#include "ui/AppRoutes.h"
#include "ui/CarouselSlider.h"
#include "ui/NavRoute.h"
#include "ui/Responsive.h"
#include "ui/Util.h"

namespace {

// Shared by all sign-in screens. It is read at construction, when a countdown starts and at each
// visible tick, so a change reaches a running countdown from its next visible tick on.
int loginCountdownTickMs = 1000;

AuthProvider *loginAuth() {
    return appContainer().read(authProvider);
}

// Digits only, and no more than a given count: a paste or keystroke that would break
// either leaves the field as it was.
class LoginDigitsFormatter final : public TextInputFormatter {
public:
    explicit LoginDigitsFormatter(int maxLength) : m_max(maxLength) {}
    // The edit is taken whole or refused whole; nothing is filtered out. With a limit of 10,
    // pasting "98765 4321" changes nothing because of the space, though it is exactly 10
    // characters long. Empty text passes, so the field can be cleared.
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override {
        if (newValue.text.size() > m_max) {
            return oldValue;
        }
        for (const QChar c : newValue.text) {
            // Compared with the ASCII range on purpose: QChar::isDigit() would also accept the
            // digits of other scripts, such as Devanagari.
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return oldValue;
            }
        }
        return newValue;
    }

private:
    int m_max;
};

// The row of slide dots: the current one long, the others short, each change of width
// eased over 300 ms.
class LoginSlideDots final : public QWidget {
public:
    explicit LoginSlideDots(int count, QWidget *parent)
        : QWidget(parent), m_count(count), m_animation(new QVariantAnimation(this)) {
        setObjectName(QStringLiteral("LoginSlideDots"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_animation->setDuration(300);
        m_animation->setEasingCurve(QEasingCurve::InOutCubic);
        // Starting and ending at 1 makes the first paint show the finished state, with the first
        // dot at its full 30, before any animation has run.
        m_animation->setStartValue(1.0);
        m_animation->setEndValue(1.0);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
        // One dot of 30, the others of 12, and 4 of space on both sides of each: four slides need
        // 30 + 36 + 32 = 98.
        setFixedSize(30 + (count - 1) * 12 + count * 8, 4);
    }
    void setCurrent(int index) {
        // A repeated index must not restart the animation, and would also make the current dot its
        // own predecessor.
        if (index == m_current) {
            return;
        }
        m_previous = m_current;
        m_current = index;
        m_animation->stop();
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->start();
    }
    int current() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const qreal t = m_animation->currentValue().toReal();
        const QColor primary = HexColor(appPrimaryColor);
        qreal x = 0;
        for (int i = 0; i < m_count; ++i) {
            qreal width = 12;
            if (i == m_current) {
                // The growing and the shrinking dot always add up to 42, so the row keeps its
                // total width during the change. Halfway, at 0.5, both are 21 wide.
                width = 12 + 18 * t;
            } else if (i == m_previous) {
                width = 30 - 18 * t;
            }
            x += 4;
            QColor fill = primary;
            if (i != m_current) {
                fill.setAlphaF(0.3);
            }
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(x, 0, width, 4), 2, 2);
            x += width + 4;
        }
    }

private:
    int m_count;
    int m_current = 0;
    // Matches no dot, so nothing shrinks before the first change of slide.
    int m_previous = -1;
    QVariantAnimation *m_animation;
};

// A slide: title, subtitle and the picture scaled into the height that remains.
class LoginSlideView final : public QWidget {
public:
    LoginSlideView(const LoginScreen::Slide &slide, QWidget *parent)
        : QWidget(parent), m_picture(AppPaths::asset(slide.image)) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 8, 16, 20);
        column->setSpacing(6);
        auto *title = new Regular(slide.title, 20, {.fontWeight = 500}, this);
        title->setObjectName(QStringLiteral("LoginSlideTitle"));
        column->addWidget(title);
        auto *subtitle = new Regular(slide.subtitle, 12, {.opacity = 0.6}, this);
        // Room for three lines, however narrow the column gets.
        subtitle->setMinimumHeight(subtitle->fontMetrics().lineSpacing() * 3);
        column->addWidget(subtitle);
        // An empty widget that draws nothing; the layout gives it the height left under the texts,
        // and paintEvent() reads its geometry as the area for the picture.
        m_space = new QWidget(this);
        m_space->setObjectName(QStringLiteral("LoginSlidePicture"));
        column->addWidget(m_space, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // A picture that cannot be read leaves its space empty.
        if (m_picture.isNull()) {
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect area = m_space->geometry();
        // Scaled to fit inside the area and then centred, without cropping: an 800 by 400 picture
        // in a 300 by 200 area becomes 300 by 150, with 25 free above and below.
        const QSize size = m_picture.size().scaled(area.size(), Qt::KeepAspectRatio);
        p.drawPixmap(QRect(QPoint(area.center().x() - size.width() / 2,
                                  area.center().y() - size.height() / 2),
                           size),
                     m_picture);
    }

private:
    QPixmap m_picture;
    QWidget *m_space = nullptr;
};

// A text that reads as a link: underlined, a pointing hand, a tap runs it.
QWidget *loginLink(const QString &text, const QString &color, std::function<void()> onTap,
                   QWidget *parent) {
    TextStyle style = Regular::styleOf(12, {.color = color, .fontWeight = 600});
    style.font.setUnderline(true);
    auto *label = new TextElement(text, style);
    auto *tap = new Tappable(label, std::move(onTap), parent);
    tap->setCursor(Qt::PointingHandCursor);
    return tap;
}

QWidget *loginPencil(std::function<void()> onTap) {
    auto *icon = new QLabel();
    const QImage image =
        tintedSvg(AppPaths::asset(QStringLiteral("svg/edit-pencil.svg")), QSizeF(20, 20),
                  appIsDark ? QColor(Qt::white) : HexColor(appPrimaryColor), 2);
    if (!image.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(2);
        icon->setPixmap(pixmap);
    }
    icon->setFixedSize(20, 20);
    auto *tap = new Tappable(icon, std::move(onTap));
    tap->setObjectName(QStringLiteral("LoginPencil"));
    tap->setCursor(Qt::PointingHandCursor);
    return tap;
}

// Removes the widgets of a row that is about to be refilled. Deletion is deferred because the call
// can come from a tap on one of them: the resend link restarts the countdown, which rebuilds the
// row holding that link. The layout's own items stay and are taken out by the callers.
void clearLoginLayout(QWidget *holder) {
    const QList<QWidget *> children = holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        child->hide();
        child->deleteLater();
    }
}

}  // namespace

void LoginScreen::setCountdownTickMs(int ms) {
    loginCountdownTickMs = ms;
}

// Built once on first use. Its size sets both the carousel's page count and the number of dots, so
// adding an entry is enough to add a slide.
const QList<LoginScreen::Slide> &LoginScreen::slides() {
    static const QList<Slide> table{
        {QStringLiteral("images/slider1.png"), QStringLiteral("Track Real-Time Sales & Growth"),
         QStringLiteral("Monitor your business performance, analyze daily reports, and grow "
                        "revenue effortlessly with Tandiro.")},
        {QStringLiteral("images/slider2.png"),
         QStringLiteral("Effortless Counter & Mobility Billing"),
         QStringLiteral("Print instant receipts, streamline staff orders, and give your customers "
                        "a modern checkout experience with Tandiro.")},
        {QStringLiteral("images/slider3.png"), QStringLiteral("Ultra-Fast Billing & Easy Payments"),
         QStringLiteral("Generate instant invoices, accept quick payments, and speed up checkouts "
                        "for every customer with Tandiro.")},
        {QStringLiteral("images/slider4.png"), QStringLiteral("Smart Retail & Order Management"),
         QStringLiteral("Easily calculate bills, manage shopping orders, and streamline inventory "
                        "for retail stores, fashion boutiques, and sweet shops with Tandiro.")},
    };
    return table;
}

// Builds the frame once: app bar, scrolling column and side panel. The code field starts from the
// text the sign-in state holds, while the number starts empty. The parts that depend on the stage
// are left to buildMobileView().
LoginScreen::LoginScreen(bool flag, QWidget *parent)
    : QWidget(parent),
      m_flag(flag),
      m_resendTimer(new QTimer(this)),
      m_mobile(new TextEditingController(QString(), this)),
      m_otp(new TextEditingController(loginAuth()->otpText(), this)) {
    setObjectName(QStringLiteral("LoginScreen"));
    AuthProvider *auth = loginAuth();
    m_resendTimer->setInterval(loginCountdownTickMs);
    connect(m_resendTimer, &QTimer::timeout, this, [this] {
        // Ticks while the screen is hidden are skipped, so the countdown pauses there and goes on
        // from the same second when the screen is shown again.
        if (!isVisible()) {
            return;
        }
        m_resendTimer->setInterval(loginCountdownTickMs);
        // The tick that reaches 0 already turns the counter into the link; the timer itself stops
        // one tick later.
        if (m_secondsLeft > 0) {
            --m_secondsLeft;
        } else {
            m_resendTimer->stop();
        }
        rebuildResendLine();
    });
    // Each edit is mirrored into the sign-in state. The code also travels the other way, in
    // onAuthChanged(); the number does not.
    connect(m_mobile, &TextEditingController::changed, this,
            [this] { loginAuth()->setMobileText(m_mobile->text()); });
    connect(m_otp, &TextEditingController::changed, this,
            [this] { loginAuth()->setOtpText(m_otp->text()); });
    connect(auth, &AuthProvider::changed, this, &LoginScreen::onAuthChanged);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new CustomAppBar(nullptr, {}, this));
    auto *halves = new QHBoxLayout();
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("LoginColumn"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_columnHost = new QWidget(scroll);
    m_column = new QVBoxLayout(m_columnHost);
    m_column->setContentsMargins(24, 8, 24, 24);
    m_column->setSpacing(14);
    scroll->setWidget(m_columnHost);
    // The screen's own background shows through the column.
    m_columnHost->setAutoFillBackground(false);
    halves->addWidget(scroll, 1);
    m_rightPanel = new RightPanel(false, this);
    halves->addWidget(m_rightPanel, 1);
    outer->addLayout(halves, 1);

    // Has to come before the form is built, since the version label is made there and is left out
    // while the text is empty.
    _loadVersion();
    buildMobileView();
    // Added once, after the first build, so the column reads carousel, form, stretch. Later builds
    // insert the form at index 1 and so keep the stretch at the bottom.
    m_column->addStretch(1);
    // The form reads the theme as it is made; the typed number lives in its controller.
    ThemeNotifier::followLater(this, [this] { buildMobileView(); });
    // The stage and the number start afresh each time the screen opens.
    QMetaObject::invokeMethod(this, &LoginScreen::getdata, Qt::QueuedConnection);
}

LoginScreen::~LoginScreen() {
    m_resendTimer->stop();
}

bool LoginScreen::countdownRunning() const {
    return m_resendTimer->isActive();
}

// Puts the sign-in state back to the number stage. Clearing the controller also empties the number
// held there, through the changed connection. If an earlier visit left the stage at the code,
// onAuthChanged() replaces the form.
void LoginScreen::getdata() {
    AuthProvider *auth = loginAuth();
    auth->setIsOtpSent(false);
    auth->login_screen_img();
    auth->setIsSendingOtp(false);
    auth->setDialCode(QStringLiteral("91"));
    m_mobile->clear();
}

void LoginScreen::_loadVersion() {
    m_versionText = PackageInfo::fromPlatform().version.trimmed();
}

// Makes the form for the current stage and busy state. The carousel is made on the first call and
// then kept, so its slide does not jump back, while the form is replaced as a whole each time.
// Apart from the controllers and members such as the consent, nothing in the old form carries
// over.
void LoginScreen::buildMobileView() {
    AuthProvider *auth = loginAuth();
    const bool otpStage = auth->isOtpSent();
    const bool busy = auth->isSendingOtp() || auth->isVerifyingOtp();
    // True just for the build that moves from the number to the code. A later build in the code
    // stage, say when the busy flag falls after a wrong code, finds m_builtOtpStage set and does
    // not move the focus.
    const bool codeJustSent = otpStage && !m_builtOtpStage;
    // onAuthChanged() compares against these two to decide whether the form is out of date, so
    // they must be updated in every build.
    m_builtOtpStage = otpStage;
    m_builtBusy = busy;
    const QString textColor = appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");

    if (m_carousel == nullptr) {
        auto *carouselBox = new QWidget(m_columnHost);
        carouselBox->setFixedHeight(340);
        m_carousel = new CarouselSlider(
            CarouselOptions{.height = 340,
                            .onPageChanged =
                                [this](int index, CarouselPageChangedReason) {
                                    m_currentSlide = index;
                                    // The dots are made after the carousel, so a page change
                                    // reported before that finds none to update.
                                    if (m_dots != nullptr) {
                                        static_cast<LoginSlideDots *>(m_dots)->setCurrent(index);
                                    }
                                }},
            int(slides().size()),
            [](QWidget *host, int index, int) -> QWidget * {
                return new LoginSlideView(slides().at(index), host);
            },
            nullptr, carouselBox);
        m_carousel->setObjectName(QStringLiteral("LoginCarousel"));
        m_dots = new LoginSlideDots(int(slides().size()), carouselBox);
        // The dots lie over the bottom centre of the slides.
        auto *stack = new QGridLayout(carouselBox);
        stack->setContentsMargins(0, 0, 0, 0);
        // Both widgets share one grid cell, which lays them over each other; raise() below then
        // puts the dots on top.
        stack->addWidget(m_carousel, 0, 0);
        stack->addWidget(m_dots, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
        m_dots->raise();
        m_column->addWidget(carouselBox);
    }

    if (m_form != nullptr) {
        // Hiding takes the old form out of the layout at once, so the two never show together
        // while the deletion waits for the event loop.
        m_form->hide();
        m_form->deleteLater();
    }
    m_form = new QWidget(m_columnHost);
    m_form->setObjectName(QStringLiteral("LoginForm"));
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(14);

    auto *prefix = new Regular(QStringLiteral("+91 "), 14, {.color = textColor});
    // In the code stage the number is locked, so the code cannot be submitted against an edited
    // number; the pencil is the way back to changing it. The formatter lets no more than 10 digits
    // in, and the validator refuses fewer.
    auto *mobile = new HeadingTextFormField(
        m_mobile, TranslateX::tr(QStringLiteral("mobno")),
        {.headingtext = TranslateX::tr(QStringLiteral("mobno")),
         .showhinttext = false,
         .readOnly = otpStage,
         .type = KeyboardType::Phone,
         .textInputAction = TextInputAction::Done,
         .inputFormatters = {std::make_shared<LoginDigitsFormatter>(10)},
         .validator = [](const QString &text) -> std::optional<QString> {
             if (text.trimmed().isEmpty()) {
                 return QStringLiteral("Please enter phone number");
             }
             if (text.trimmed().size() != 10) {
                 return QStringLiteral("Please enter valid 10-digit phone number");
             }
             return std::nullopt;
         },
         .prefix = prefix,
         .suffix = otpStage ? loginPencil([this] { onEditNumber(); }) : nullptr},
        m_form);
    mobile->setObjectName(QStringLiteral("LoginMobile"));
    // Kept so that onMainButton() can validate a field that lives inside the form.
    m_mobileField = mobile->field();
    form->addWidget(mobile);

    // The old field and row go away with the old form. In the number stage both stay null, which
    // onMainButton() and rebuildResendLine() take to mean there is no code part.
    m_otpField = nullptr;
    m_resendHolder = nullptr;
    if (otpStage) {
        auto *otp = new HeadingTextFormField(
            m_otp, TranslateX::tr(QStringLiteral("enterotp")),
            {.headingtext = TranslateX::tr(QStringLiteral("enterotp")),
             .showhinttext = false,
             .type = KeyboardType::Number,
             .textInputAction = TextInputAction::Done,
             .inputFormatters = {std::make_shared<LoginDigitsFormatter>(6)},
             .validator = [](const QString &text) -> std::optional<QString> {
                 // The formatter already caps the text at 6 digits, so together they demand
                 // exactly six.
                 if (text.size() < 6) {
                     return TranslateX::tr(QStringLiteral("fillotp"));
                 }
                 return std::nullopt;
             }},
            m_form);
        otp->setObjectName(QStringLiteral("LoginOtp"));
        m_otpField = otp->field();
        if (codeJustSent) {
            // The code the user types the moment it arrives lands in its field.
            QTimer::singleShot(0, m_otpField, [field = m_otpField] {
                if (field && field->isVisible()) {
                    field->editor()->setFocus(Qt::OtherFocusReason);
                }
            });
        }
        form->addWidget(otp);
        m_resendHolder = new QWidget(m_form);
        auto *resendRow = new QHBoxLayout(m_resendHolder);
        resendRow->setContentsMargins(0, 0, 0, 0);
        resendRow->setSpacing(0);
        form->addWidget(m_resendHolder);
        // A rebuild in the middle of a countdown shows the seconds left, since the row is filled
        // from m_secondsLeft.
        rebuildResendLine();
    }

    m_consentHolder = new QWidget(m_form);
    auto *consentRow = new QHBoxLayout(m_consentHolder);
    consentRow->setContentsMargins(0, 0, 0, 0);
    consentRow->setSpacing(4);
    form->addWidget(m_consentHolder);
    rebuildConsent();

    // While a code is being sent or checked the spinner takes the button's place, so the form
    // offers no second request.
    if (busy) {
        auto *spinner = new Loading(40, m_form);
        spinner->setObjectName(QStringLiteral("LoginBusy"));
        form->addWidget(spinner, 0, Qt::AlignHCenter);
    } else {
        auto *main = new ElevetedButtonGradient(
            TranslateX::tr(otpStage ? QStringLiteral("login") : QStringLiteral("sendotp")),
            // The dark palette fills the button white.
            appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white),
            {.onclick = [this] { onMainButton(); }}, m_form);
        main->setObjectName(QStringLiteral("LoginMainButton"));
        PrimaryAction::mark(main, [this] { onMainButton(); });
        form->addWidget(main);
    }
    auto *qr = new ElevetedButtonGradient(TranslateX::tr(QStringLiteral("loginqr")),
                                          appIsDark ? QColor(Qt::white) : HexColor(appPrimaryColor),
                                          {.color = QStringLiteral("#00000000"),
                                           .fontWeight = 700,
                                           .onclick = [this] { AppRoutes::gotoQrScreen(this); }},
                                          m_form);
    qr->setObjectName(QStringLiteral("LoginQrButton"));
    form->addWidget(qr);

    auto *maker = new QWidget(m_form);
    auto *makerRow = new QHBoxLayout(maker);
    makerRow->setContentsMargins(0, 0, 0, 0);
    makerRow->setSpacing(0);
    makerRow->addStretch(1);
    makerRow->addWidget(
        new Regular(TranslateX::tr(QStringLiteral("joint")), 12, {.color = textColor}, maker));
    makerRow->addWidget(loginLink(
        TranslateX::tr(QStringLiteral("orv")), QStringLiteral("#2196F3"),
        [this] { openLink(QStringLiteral("orv")); }, maker));
    makerRow->addStretch(1);
    form->addWidget(maker);

    if (!m_versionText.isEmpty()) {
        auto *version =
            new Regular(QStringLiteral("V") + m_versionText, 12, {.color = textColor}, m_form);
        version->setObjectName(QStringLiteral("LoginVersion"));
        form->addWidget(version);
    }
    // Index 1 lies directly below the carousel. An old form awaiting deletion is pushed behind the
    // new one.
    m_column->insertWidget(1, m_form);
    m_form->show();
}

// Fills the row under the code field with the seconds left or, at 0, the resend link. It is called
// at every visible tick and must cope with the row being absent.
void LoginScreen::rebuildResendLine() {
    // The row exists in the code stage alone, but timerotp() also calls here right after a code
    // was sent, before the form has been rebuilt.
    if (m_resendHolder == nullptr) {
        return;
    }
    clearLoginLayout(m_resendHolder);
    auto *row = static_cast<QHBoxLayout *>(m_resendHolder->layout());
    // The emptied layout still holds its stretches and widget items. Deleting an item does not
    // delete its widget; clearLoginLayout() has seen to those.
    while (row->count() > 0) {
        delete row->takeAt(0);
    }
    const QString textColor = appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    row->addStretch(1);
    row->addWidget(new Regular(TranslateX::tr(QStringLiteral("notrece")), 12, {.color = textColor},
                               m_resendHolder));
    QWidget *tail;
    // At 45 seconds the text reads "00:45s". It is plain text without a handler, unlike the link
    // made at 0.
    if (m_secondsLeft > 0) {
        // A tap before the end of the countdown does nothing.
        tail = new Regular(
            QStringLiteral("00:%1s").arg(m_secondsLeft), 12,
            {.color = appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor, .fontWeight = 600},
            m_resendHolder);
    } else {
        tail = loginLink(
            TranslateX::tr(QStringLiteral("resend")),
            appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor, [this] { onResend(); },
            m_resendHolder);
    }
    tail->setObjectName(QStringLiteral("LoginResend"));
    row->addWidget(tail);
    row->addStretch(1);
}

// Makes the consent row again from m_isAgreed. As the tick lives in that member, it survives a
// change of stage or theme.
void LoginScreen::rebuildConsent() {
    clearLoginLayout(m_consentHolder);
    auto *row = static_cast<QHBoxLayout *>(m_consentHolder->layout());
    while (row->count() > 0) {
        delete row->takeAt(0);
    }
    const QString textColor = appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    const QString linkColor = appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor;
    auto *box = new CustomeCheckbox(
        m_isAgreed, QString(),
        [this](bool value) {
            m_isAgreed = value;
            // The box shows the caller's value: make it again.
            QMetaObject::invokeMethod(this, &LoginScreen::rebuildConsent, Qt::QueuedConnection);
        },
        m_consentHolder);
    box->setObjectName(QStringLiteral("LoginConsent"));
    row->addWidget(box);
    row->addWidget(new Regular(TranslateX::tr(QStringLiteral("agree")), 12, {.color = textColor},
                               m_consentHolder));
    row->addWidget(loginLink(
        TranslateX::tr(QStringLiteral("terms")), linkColor,
        [this] { openLink(QStringLiteral("terms")); }, m_consentHolder));
    row->addWidget(new Regular(TranslateX::tr(QStringLiteral("and")), 12, {.color = textColor},
                               m_consentHolder));
    row->addWidget(loginLink(
        TranslateX::tr(QStringLiteral("privacypolicy")), linkColor,
        [this] { openLink(QStringLiteral("privacypolicy")); }, m_consentHolder));
    row->addStretch(1);
}

// Starts a full minute. Stopping first gives the first second its whole length even if the timer
// was in the middle of a tick, and the row is refreshed at once instead of after that tick.
void LoginScreen::timerotp() {
    m_secondsLeft = 60;
    m_resendTimer->stop();
    m_resendTimer->setInterval(loginCountdownTickMs);
    m_resendTimer->start();
    rebuildResendLine();
}

// Leaves m_secondsLeft as it is; timerotp() sets it back to 60 when the next code is asked for.
void LoginScreen::stopCountdown() {
    m_resendTimer->stop();
}

// Runs both stages of the sign-in. The checks go from local to remote: field formats, then the
// connection, then the consent, and the request goes out last. Each failing check ends the
// attempt, so one message is shown at a time.
void LoginScreen::onMainButton() {
    AuthProvider *auth = loginAuth();
    const bool otpStage = auth->isOtpSent();
    bool valid = m_mobileField == nullptr || m_mobileField->validate();
    if (otpStage && m_otpField != nullptr) {
        // validate() stands first so that && cannot skip it: with a bad number and a short code,
        // both fields are validated in the same press.
        valid = m_otpField->validate() && valid;
    }
    if (!valid) {
        return;
    }
    appContainer()
        .read(commonProvider)
        ->CheckUserConnection(
            this, Completion<bool>(this, [this](bool online) {
                if (!online) {
                    Util::showSnackBar(this,
                                       QStringLiteral("Please Check Your Internet Connection"));
                    return;
                }
                if (!m_isAgreed) {
                    Util::showSnackBar(this, TranslateX::tr(QStringLiteral("checkbox")));
                    return;
                }
                AuthProvider *signIn = loginAuth();
                // The stage is read again, because the connection check answers later and the
                // stage may have changed since the press.
                if (!signIn->isOtpSent()) {
                    signIn->login(this, QStringLiteral("login"),
                                  Completion<bool>(this, [this](bool sent) {
                                      if (sent) {
                                          // The stage changes first, but the form is rebuilt on a
                                          // later turn. timerotp() therefore finds no resend row
                                          // yet and just sets the 60 seconds, which the rebuilt
                                          // form then shows.
                                          loginAuth()->setIsOtpSent(true);
                                          timerotp();
                                      }
                                  }));
                } else {
                    // A refused code leaves the countdown running, so the wait for a new one is
                    // not shortened or restarted.
                    signIn->submitphoneloginotp(this, Completion<bool>(this, [this](bool signedIn) {
                                                    if (signedIn) {
                                                        stopCountdown();
                                                    }
                                                }));
                }
            }));
}

void LoginScreen::onResend() {
    if (m_secondsLeft > 0) {
        return;
    }
    // Restarted before the request and whatever its result, so the link is gone at once and a
    // second tap cannot send another request.
    timerotp();
    // The earlier code is emptied from the field and, through the changed connection, from the
    // sign-in state too.
    m_otp->clear();
    loginAuth()->login(this, QStringLiteral("login"));
}

// Does not touch the form itself: onAuthChanged() replaces it once the stage in the sign-in state
// differs from the one it was built for.
void LoginScreen::onEditNumber() {
    loginAuth()->changeisloginset();
    stopCountdown();
    m_otp->clear();
}

// Brings changes of the sign-in state onto the screen: a code text set there goes into the field,
// and a new stage or busy state causes a rebuild.
void LoginScreen::onAuthChanged() {
    AuthProvider *auth = loginAuth();
    // The comparison ends the circle between the two: setting the controller writes back to the
    // sign-in state, which may report a change again, but by then the texts are equal.
    if (auth->otpText() != m_otp->text()) {
        m_otp->setText(auth->otpText());
    }
    const bool busy = auth->isSendingOtp() || auth->isVerifyingOtp();
    if (auth->isOtpSent() != m_builtOtpStage || busy != m_builtBusy) {
        // Rebuilt on a later turn: this may run inside one of the form's own handlers.
        QMetaObject::invokeMethod(
            this,
            [this] {
                AuthProvider *now = loginAuth();
                const bool busyNow = now->isSendingOtp() || now->isVerifyingOtp();
                // Several changes in one turn can queue several calls. The first builds the form
                // and updates the remembered flags, so the others find no difference. A state that
                // flipped and flipped back causes no build at all.
                if (now->isOtpSent() != m_builtOtpStage || busyNow != m_builtBusy) {
                    buildMobileView();
                }
            },
            Qt::QueuedConnection);
    }
}

// Any key other than the two policies opens the maker's page. The language changes the page titles
// of the policies, not the addresses.
void LoginScreen::openLink(const QString &key) {
    const bool hindi = PrefUtils::getlanguage() == QLatin1String("hi");
    if (key == QLatin1String("terms")) {
        AppRoutes::gotoWebViewPage(
            this, PolicySite::origin() + QStringLiteral("terms-and-condition"),
            hindi ? QStringLiteral("नियम एवं शर्तें") : QStringLiteral("Terms & Condition"));
    } else if (key == QLatin1String("privacypolicy")) {
        AppRoutes::gotoWebViewPage(this, PolicySite::origin() + QStringLiteral("privacy-policy"),
                                   hindi ? QStringLiteral("प्राइवेसी") : QStringLiteral("Privacy"));
    } else {
        AppRoutes::gotoWebViewPage(this, PolicySite::makerPage(), QStringLiteral("Orrevant"));
    }
}

void LoginScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Without the flag, a back request asks for the application's exit and the screen stays; with
    // it, the route keeps its normal back behaviour. The guard is set here because the screen has
    // no route yet while it is being constructed.
    if (!m_flag) {
        if (NavRoute *route = NavRoute::of(this)) {
            route->setBackGuard([] {
                if (BottomBar::exitApplication()) {
                    BottomBar::exitApplication()();
                }
                return false;
            });
        }
    }
}

void LoginScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Decided by the width of this screen, not of the window, and again at every resize. Hiding
    // the panel gives the sign-in column the whole width.
    m_rightPanel->setVisible(!Responsive::isMobile(qreal(width())));
}

void LoginScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}

void LoginScreen::mousePressEvent(QMouseEvent *event) {
    // A tap outside the fields takes the focus away.
    if (QWidget *focused = focusWidget()) {
        focused->clearFocus();
    }
    QWidget::mousePressEvent(event);
}

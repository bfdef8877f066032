/*
 * Draws a card with the user's name, avatar and a QR code of the chat link, and hands it to
 * AddCustomerProvider to be captured. rebuild() reads the profile from AuthProvider and replaces
 * the whole card when the name, photo or link has changed. The card and a spinner cover share one
 * stack in which both can be visible. followCapture() shows the cover for as long as the provider
 * reports that sharing is under way. The stack and the cover must exist before the first
 * rebuild(), which uses both.
 */
#include "settings/JoinWithQRCode.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "billview/figures/UpiQr.h"
#include "components/Loading.h"
#include "components/Regular.h"
#include "components/Roundedimage.h"
#include "components/Semibold.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "state/AddCustomerProvider.h"
#include "ui/TranslateContextX.h"

namespace {

constexpr int kCardWidth = 300;
constexpr int kCardHeight = 400;
constexpr int kAvatar = 80;

// The white card with rounded corners.
class QrCard final : public QWidget {
public:
    explicit QrCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The half pixel inset centres the 1px outline on whole pixels, so it is sharp and not cut
        // off at the widget's edge.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(box, Qt::white);
        p.setPen(QPen(QColor(0, 0, 0, 20), 1));
        p.drawPath(box);
    }
};

// The first letter of the name, white on a rounded box of the primary colour.
class LetterBox final : public QWidget {
public:
    // An empty name gives an empty letter, which leaves a plain coloured box.
    LetterBox(const QString &name, QWidget *parent)
        : QWidget(parent), m_letter(name.isEmpty() ? QString() : name.left(1).toUpper()) {
        setObjectName(QStringLiteral("QrAvatarLetter"));
        setFixedSize(kAvatar, kAvatar);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // A radius of 40 is half of kAvatar, so the 80px box comes out as a circle. The two
        // numbers have to change together.
        box.addRoundedRect(QRectF(rect()), 40, 40);
        p.fillPath(box, HexColor(appPrimaryColor));
        p.setPen(Qt::white);
        p.setFont(AppFonts::font(QStringLiteral("Manrope"), 30, 600));
        p.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
};

// The page's own ground with the spinner, over the card while it is captured.
class SpinnerCover final : public QWidget {
public:
    explicit SpinnerCover(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(rect(), appIsDark ? HexColor(QStringLiteral("#121212"))
                                                  : HexColor(QStringLiteral("#F5F5F5")));
    }
};

}  // namespace

QString JoinWithQRCode::qrText(const QString &mobileNo) {
    return Urls::deeplinkurl() + QStringLiteral("chat?phone=") + mobileNo;
}

JoinWithQRCode::JoinWithQRCode(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("JoinWithQRCode"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(16);
    auto *holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    // The card stays drawn under the spinner: the capture renders it while it is shown.
    m_stack->setStackingMode(QStackedLayout::StackAll);
    m_spinner = new SpinnerCover(holder);
    m_spinner->setObjectName(QStringLiteral("QrCaptureSpinner"));
    auto *spinLayout = new QVBoxLayout(m_spinner);
    spinLayout->addWidget(new Loading(40, m_spinner), 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinner);
    // The avatar sticks out of the card by half its height, so the holder is 400 + 40 = 440 high.
    // The captured area uses the same size.
    holder->setFixedSize(kCardWidth, kCardHeight + kAvatar / 2);
    column->addStretch(1);
    column->addWidget(holder, 0, Qt::AlignHCenter);
    auto *sub = new Regular(TranslateContextX::tr(this, QStringLiteral("qrsub")), 16,
                            {.color = QStringLiteral("#8E93A5"), .lines = 3}, this);
    sub->setObjectName(QStringLiteral("QrSub"));
    column->addWidget(sub, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Runs last of the setup because it adds the card to m_stack and ends in followCapture(),
    // which touches m_spinner.
    rebuild();
    connect(appContainer().read(authProvider), &AuthProvider::changed, this,
            &JoinWithQRCode::rebuild);
    appContainer().watch(addCustomerProvider, this, [this] { followCapture(); });
}

// Makes a new card from the current profile and swaps it in for the old one. It runs on each
// AuthProvider change, many of which need not concern the card, so it first compares what the card
// would show.
void JoinWithQRCode::rebuild() {
    AuthProvider *auth = appContainer().read(authProvider);
    const QString name = auth->profileName();
    const QString photo = auth->profilePhotoPath();
    const QString text = qrText(auth->signedInMobile());
    // The null characters keep the parts apart: without them the name "ab" with photo "c" would
    // equal the name "a" with photo "bc", and a real change would be missed.
    const QString shape = name + QChar(0) + photo + QChar(0) + text;
    // Leaving here keeps the existing widget, and with it the one registered through setCardKey().
    if (m_captured != nullptr && shape == m_shape) {
        return;
    }
    m_shape = shape;
    m_text = text;
    // When no code can be made the image is null and the label below stays blank.
    m_qr = UpiQr::qrImage(text, 260).value_or(QImage());

    // Made without a parent; addWidget() on the stack further down gives it one.
    auto *area = new QWidget();
    area->setObjectName(QStringLiteral("QrCapturedArea"));
    // Keeps the area from filling its own background, which would show as a block on both sides of
    // the avatar.
    area->setAttribute(Qt::WA_TranslucentBackground);
    area->setFixedSize(kCardWidth, kCardHeight + kAvatar / 2);
    auto *card = new QrCard(area);
    // The card starts 40 down, so the avatar, placed from 0 to 80, lies half above its top edge
    // and half on it.
    card->setGeometry(0, kAvatar / 2, kCardWidth, kCardHeight);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    card->setGraphicsEffect(shadow);
    auto *inner = new QVBoxLayout(card);
    // The avatar covers the first 40 pixels of the card, so a top margin of 60 leaves 20 between
    // it and the name. The side margins leave 300 - 40 = 260, exactly the width of the code.
    inner->setContentsMargins(20, 60, 20, 20);
    inner->setSpacing(4);
    auto *userName = new Semibold(name, 16, QStringLiteral("#000000"), {}, card);
    userName->setObjectName(QStringLiteral("QrUserName"));
    inner->addWidget(userName, 0, Qt::AlignHCenter);
    auto *line = new Regular(
        TranslateContextX::tr(this, QStringLiteral("enjoywithus")) + QStringLiteral(" ~ Tandiro"),
        12, {.color = QStringLiteral("#8E8E93")}, card);
    line->setObjectName(QStringLiteral("QrLine"));
    inner->addWidget(line, 0, Qt::AlignHCenter);
    auto *code = new QLabel(card);
    code->setObjectName(QStringLiteral("ProfileQrCode"));
    code->setFixedSize(260, 260);
    code->setPixmap(QPixmap::fromImage(m_qr));
    // Fits the picture to the 260px label even if the generated image has another size.
    code->setScaledContents(true);
    inner->addWidget(code, 0, Qt::AlignHCenter);
    inner->addStretch(1);

    QWidget *avatar = nullptr;
    // With a photo path the picture is loaded from the server, and the letter box steps in if that
    // fails. The callback holds its own copy of the name because it can run after this method has
    // returned.
    if (!photo.isEmpty()) {
        avatar = new Roundedimage(kAvatar, Urls::baseurl() + photo, false,
                                  {.border = BoxBorder{Qt::white, 2},
                                   .backgroundColor = QStringLiteral("#3D5CFF"),
                                   .errorWidget = [name](QWidget *parent) -> QWidget * {
                                       return new LetterBox(name, parent);
                                   }});
        avatar->setObjectName(QStringLiteral("QrAvatarPhoto"));
    } else {
        avatar = new LetterBox(name, nullptr);
    }
    avatar->setParent(area);
    // Centred across the card: (300 - 80) / 2 = 110 from the left.
    avatar->setGeometry((kCardWidth - kAvatar) / 2, 0, kAvatar, kAvatar);
    avatar->raise();

    if (m_captured != nullptr) {
        m_stack->removeWidget(m_captured);
        // Deletion is put off to the event loop, so code still running on the old card in this
        // call does not lose it midway.
        m_captured->deleteLater();
    }
    m_captured = area;
    m_stack->addWidget(area);
    // The provider has to be given the new area each time, since the one it was given before is
    // about to be deleted.
    appContainer().read(addCustomerProvider)->setCardKey(area);
    followCapture();
}

void JoinWithQRCode::followCapture() {
    const bool capturing = appContainer().read(addCustomerProvider)->sharing();
    m_spinner->setVisible(capturing);
    // Keeps the cover above the card, whatever order the stack has put them in.
    m_spinner->raise();
}

void JoinWithQRCode::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), appIsDark ? HexColor(QStringLiteral("#121212"))
                                              : HexColor(QStringLiteral("#F5F5F5")));
}

/*
 * Builds the referral page from three inputs: the selected tab, the referral code from the
 * preferences and the coin history held by the shared business provider. Widgets are not updated
 * in place; construction, a tab change, a theme change and the provider's change signal all lead
 * to rebuild, which empties the column and lays out the app bar, balance, tab bar and the chosen
 * tab. buildInviteTab and buildHistory return widgets without a parent, which rebuild places in
 * its layout. The code is empty until the first frame is over, so the first pass shows
 * placeholders for it.
 */
#include "settings/ShareandInvite.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "billview/figures/UpiQr.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/DotedContainer.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Nodata.h"
#include "components/Regular.h"
#include "components/TapArea.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "models/CoinHistoryListModel.h"
#include "state/AddBusinesProvider.h"
#include "ui/InviteShare.h"
#include "ui/TranslateContextX.h"

namespace {

AddBusinesProvider *inviteBusiness() {
    return appContainer().read(addBusinesProvider);
}

// The alpha runs from 0 (clear) to 1 (opaque) and replaces whatever alpha the parsed colour had.
QColor inviteTint(const QString &hex, qreal alpha) {
    QColor colour = HexColor(hex);
    colour.setAlphaF(alpha);
    return colour;
}

// The default form of name() drops the alpha, which would turn the pale tints solid in a style
// sheet. HexArgb writes it first: an alpha of 0.2 gives a string starting with "#33".
QString inviteColourCss(const QColor &colour) {
    return colour.name(QColor::HexArgb);
}

// A rounded box with a fill and an optional border.
class InviteBox final : public QWidget {
public:
    // An invalid border colour, which is what {} gives, means no border is drawn.
    InviteBox(QColor fill, QColor border, QWidget *parent)
        : QWidget(parent), m_fill(fill), m_border(border) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_border.isValid() ? QPen(m_border, 1) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        // A pen 1 wide is centred on the path, so half of it falls outside. The inset of 0.5 on
        // each side keeps the whole stroke within the widget instead of clipping it.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QColor m_fill;
    QColor m_border;
};

// The balance block on the primary colour's vertical gradient.
class BalanceBlock final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The gradient is made on each paint because it spans the current height, and this way it also
    // picks up the current primary colour. It fades from alpha 0.6 at the top to 0.1 at the
    // bottom.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, inviteTint(appPrimaryColor, 0.6));
        gradient.setColorAt(1, inviteTint(appPrimaryColor, 0.1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), 16, 16);
    }
};

}  // namespace

// Commas go in from the right, so an insertion never shifts a position still to be visited. For
// 1234567 the first lands at 4, giving "1234,567", the next at 1, giving "1,234,567", and the loop
// stops at -2. With three digits or fewer it starts at 0 or below and adds nothing.
QString ShareandInvite::groupedPoints(qint64 value) {
    // The sign is kept apart from the digits, or it would count as one of them: "-100" has four
    // characters and would become "-,100".
    const bool negative = value < 0;
    QString digits = QString::number(negative ? -value : value);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(','));
    }
    return negative ? QStringLiteral("-") + digits : digits;
}

// The test is for presence, not for a value above zero, so a reply that says 0 gives 0. The
// fallback of 10 applies when there is no reply yet or it lacks the field.
qint64 ShareandInvite::referralReward(const std::optional<CoinHistoryListModel> &reply) {
    return reply && reply->refer_coin_Balance ? *reply->refer_coin_Balance : 10;
}

ShareandInvite::ShareandInvite(QWidget *parent)
    : QWidget(parent),
      m_column(new QVBoxLayout(this)),
      m_tabAnimation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("ShareandInvite"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_tabAnimation->setDuration(180);
    m_tabAnimation->setStartValue(0.0);
    m_tabAnimation->setEndValue(1.0);
    // The history is shown from the provider's state, so its change signal is what brings a
    // finished load onto the page.
    connect(inviteBusiness(), &AddBusinesProvider::changed, this, &ShareandInvite::rebuild);
    // Label colours and style sheets are fixed when the widgets are made, so a theme change needs
    // a full rebuild and not just a repaint.
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    rebuild();
    // The page is laid out once without the code, then the preference is read after the first
    // frame and a second pass fills in the QR, the code and the copy button. The history is
    // requested only when the provider's list is empty, so reopening the page with a filled list
    // starts no request from here.
    runAfterFirstFrame(this, [this] {
        m_code = PrefUtils::getreferralcode().value_or(QString());
        rebuild();
        AddBusinesProvider *business = inviteBusiness();
        if (business->coinHistoryList().isEmpty()) {
            business->getcoin_history(false, this);
        }
    });
}

// Tab 0 is the invite tab and 1 the history. Choosing the current tab does nothing, so a repeated
// tap neither restarts the animation nor rebuilds the page.
void ShareandInvite::selectTab(int tab) {
    if (tab == m_tab) {
        return;
    }
    // The new value must be set before rebuild, which reads it to pick the content and, through
    // tabButton, the highlighted button.
    m_tab = tab;
    // Calling start on a running animation has no effect; stopping it first makes a quick second
    // change run from 0 again.
    m_tabAnimation->stop();
    m_tabAnimation->start();
    rebuild();
}

// Whether the button looks selected is settled here, once, by comparing with m_tab; selectTab
// therefore rebuilds the bar instead of restyling it. The stretches at both ends keep the icon and
// label centred.
QWidget *ShareandInvite::tabButton(int tab, const QString &icon, const QString &label) {
    const bool selected = tab == m_tab;
    auto *button = new TapArea([this, tab] { selectTab(tab); });
    button->setObjectName(QStringLiteral("InviteTab:%1").arg(tab));
    // A custom QWidget subclass does not by itself paint a style sheet background; this attribute
    // makes Qt draw it.
    button->setAttribute(Qt::WA_StyledBackground);
    button->setStyleSheet(
        selected ? QStringLiteral("background-color:%1;border-radius:10px;").arg(appPrimaryColor)
                 : QStringLiteral("background:transparent;"));
    auto *line = new QHBoxLayout(button);
    line->setContentsMargins(10, 10, 10, 10);
    line->setSpacing(6);
    line->addStretch(1);
    const QColor colour = selected ? QColor(Qt::white) : HexColor(QStringLiteral("#4B5563"));
    line->addWidget(new MaterialIcon(icon, 18, colour, button));
    line->addWidget(
        new Regular(label, 14,
                    {.color = selected ? QStringLiteral("#FFFFFF") : QStringLiteral("#4B5563"),
                     .fontWeight = 600},
                    button));
    line->addStretch(1);
    return button;
}

// Replaces the whole page. A tap on a tab button arrives here through selectTab while that
// button's own handler is still running, so the old widgets may only be hidden and left to
// deleteLater; deleting them at once would destroy the button under its handler.
void ShareandInvite::rebuild() {
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_column->addWidget(new CustomAppBar(
        new CustomBackButton({.showOnWide = true}),
        {.title = QStringLiteral("Share & Earn Reward Points"), .title_center = false}, this));

    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    const std::optional<CoinHistoryListModel> &reply = inviteBusiness()->coinHistory();

    auto *balance = new BalanceBlock(page);
    auto *balanceColumn = new QVBoxLayout(balance);
    balanceColumn->setContentsMargins(16, 16, 16, 16);
    balanceColumn->addWidget(
        new Regular(TranslateContextX::tr(this, QStringLiteral("yourcurrentbalance")), 14, {},
                    balance),
        0, Qt::AlignHCenter);
    // The figure and its unit have different sizes, 30 and 16, so both are aligned to the bottom
    // of the line; the stretches around them centre the pair.
    auto *amountLine = new QHBoxLayout();
    amountLine->addStretch(1);
    // A missing reply and a reply without a balance both show as 0, so before the first load the
    // page reads the same as for an empty account.
    const qint64 points = reply && reply->coin_balance ? *reply->coin_balance : 0;
    // The accent as ink on the theme's surface.
    auto *amount =
        new Regular(groupedPoints(points) + QLatin1Char(' '), 30,
                    {.color = ThemePalette::accentInk().name(), .fontWeight = 700}, balance);
    amount->setObjectName(QStringLiteral("InviteBalance"));
    amountLine->addWidget(amount, 0, Qt::AlignBottom);
    amountLine->addWidget(new Regular(QStringLiteral(" PTS"), 16, {}, balance), 0, Qt::AlignBottom);
    amountLine->addStretch(1);
    balanceColumn->addLayout(amountLine);
    column->addWidget(balance);

    auto *tabs = new InviteBox(HexColor(QStringLiteral("#F3F4F6")), {}, page);
    auto *tabLine = new QHBoxLayout(tabs);
    tabLine->setContentsMargins(4, 4, 4, 4);
    tabLine->setSpacing(4);
    tabLine->addWidget(tabButton(0, QStringLiteral("share"), QStringLiteral("Invite & Earn")), 1);
    tabLine->addWidget(tabButton(1, QStringLiteral("history"), QStringLiteral("Point History")), 1);
    column->addWidget(tabs);

    // The invite tab does not wait for the history: until a reply is there it shows the fallback
    // reward. In the history tab the loading state is tested before buildHistory, which would
    // otherwise show its empty picture while a request is still running.
    if (m_tab == 0) {
        column->addWidget(buildInviteTab(), 1);
    } else if (inviteBusiness()->coinHistoryLoading()) {
        auto *spinner = new Loading(36, page);
        spinner->setObjectName(QStringLiteral("InviteHistorySpinner"));
        column->addWidget(spinner, 1, Qt::AlignCenter);
    } else {
        column->addWidget(buildHistory(), 1);
    }
    m_column->addWidget(page, 1);
}

QWidget *ShareandInvite::buildInviteTab() {
    // The banner and the third step both take this one value, so the two texts cannot disagree.
    // With no reply both say +10 PTS.
    const qint64 reward = referralReward(inviteBusiness()->coinHistory());
    auto *scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget();
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *banner = new InviteBox(inviteTint(QStringLiteral("#16A34A"), 0.1), {}, list);
    auto *bannerLine = new QHBoxLayout(banner);
    bannerLine->setContentsMargins(12, 10, 12, 10);
    // A deeper green than the tint's: the thin glyph reads on it; on the dark ground the
    // tint is dark, so a light green.
    const QString green = appIsDark ? QStringLiteral("#4ADE80") : QStringLiteral("#15803D");
    bannerLine->addWidget(
        new MaterialIcon(QStringLiteral("celebration"), 22, HexColor(green), banner));
    auto *bannerText = new Regular(
        QStringLiteral("Earn +%1 PTS instantly for every friend who joins!").arg(reward), 14,
        {.color = green, .fontWeight = 600, .start = true}, banner);
    bannerText->setObjectName(QStringLiteral("InviteBanner"));
    bannerLine->addWidget(bannerText, 1);
    column->addWidget(banner);

    auto *qrBox = new InviteBox(Qt::white, HexColor(QStringLiteral("#E5E7EB")), list);
    auto *qrColumn = new QVBoxLayout(qrBox);
    qrColumn->setContentsMargins(12, 12, 12, 12);
    qrColumn->addWidget(new Regular(QStringLiteral("Scan QR to Auto Apply Referral"), 14,
                                    {.color = QStringLiteral("#111827"), .fontWeight = 600}, qrBox),
                        0, Qt::AlignHCenter);
    // An empty code leaves nothing to encode, so a spinner stands in the QR's place until a
    // rebuild finds a code.
    if (m_code.isEmpty()) {
        qrColumn->addWidget(new Loading(36, qrBox), 0, Qt::AlignHCenter);
    } else {
        auto *qr = new QLabel(qrBox);
        qr->setObjectName(QStringLiteral("InviteQr"));
        // Encoding can yield no image. The label then stays blank, and its fixed size, equal to
        // the 160 asked of the encoder, keeps the box from changing height.
        if (const auto image = UpiQr::qrImage(m_code, 160)) {
            qr->setPixmap(QPixmap::fromImage(*image));
        }
        qr->setFixedSize(160, 160);
        qrColumn->addWidget(qr, 0, Qt::AlignHCenter);
    }
    qrColumn->addWidget(new Regular(QStringLiteral("No need to type code manually after scanning."),
                                    12, {.color = QStringLiteral("#6B7280")}, qrBox),
                        0, Qt::AlignHCenter);
    column->addWidget(qrBox);

    auto *codeContent = new QWidget();
    auto *codeLine = new QHBoxLayout(codeContent);
    codeLine->setContentsMargins(12, 8, 12, 8);
    auto *codeTexts = new QVBoxLayout();
    codeTexts->addWidget(new Regular(QStringLiteral("Your Referral Code"), 12,
                                     {.color = QStringLiteral("#6B7280"), .start = true},
                                     codeContent));
    auto *code =
        new Regular(m_code.isEmpty() ? QStringLiteral("—") : m_code, 18,
                    {.color = appPrimaryColor, .fontWeight = 600, .start = true}, codeContent);
    code->setObjectName(QStringLiteral("InviteCode"));
    codeTexts->addWidget(code);
    codeLine->addLayout(codeTexts, 1);
    // The handler keeps its own copy, so what is copied is the code this pass displayed. With an
    // empty code the button is disabled and greyed, and the handler returns early as well, which
    // leaves the user's clipboard untouched.
    const QString codeText = m_code;
    auto *copy = new TapArea(
        [this, codeText] {
            if (codeText.isEmpty()) {
                return;
            }
            QGuiApplication::clipboard()->setText(codeText);
            presentNotice({Notice::Kind::SnackBar,
                           TranslateContextX::tr(this, QStringLiteral("referralcodecopied")),
                           {},
                           this});
        },
        codeContent);
    copy->setObjectName(QStringLiteral("InviteCopy"));
    copy->setEnabled(!m_code.isEmpty());
    auto *copyIcon = new QHBoxLayout(copy);
    copyIcon->setContentsMargins(6, 6, 6, 6);
    copyIcon->addWidget(new MaterialIcon(
        QStringLiteral("content_copy"), 22,
        m_code.isEmpty() ? HexColor(QStringLiteral("#7A7A7A")) : HexColor(appPrimaryColor), copy));
    codeLine->addWidget(copy);
    column->addWidget(new DotedContainer({.height = 80, .child = codeContent}, list));

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    // Both buttons run the same share action and differ in label, icon and colours: this one is
    // white with a primary-coloured border, the other is filled with the primary colour.
    auto *invite = new MyButton(
        QStringLiteral("#FFFFFF"), QStringLiteral("Invite"), appPrimaryColor,
        {.onclick = [this] { InviteShare(this, {}); },
         .height = 44,
         .bordercolor = appPrimaryColor,
         .icon = new MaterialIcon(QStringLiteral("person_add"), 18, HexColor(appPrimaryColor)),
         .isiconfirst = true},
        list);
    invite->setObjectName(QStringLiteral("InviteButton"));
    auto *shareLink =
        new MyButton(appPrimaryColor, QStringLiteral("Share Link"), QStringLiteral("#FFFFFF"),
                     {.onclick = [this] { InviteShare(this, {}); },
                      .height = 44,
                      .icon = new MaterialIcon(QStringLiteral("share"), 18, Qt::white),
                      .isiconfirst = true},
                     list);
    shareLink->setObjectName(QStringLiteral("InviteShareLink"));
    buttons->addWidget(invite, 1);
    buttons->addWidget(shareLink, 1);
    column->addLayout(buttons);

    auto *how = new InviteBox(Qt::white, HexColor(QStringLiteral("#E5E7EB")), list);
    auto *howColumn = new QVBoxLayout(how);
    howColumn->setContentsMargins(12, 12, 12, 12);
    howColumn->setSpacing(8);
    howColumn->addWidget(
        new Regular(QStringLiteral("How it Works"), 16,
                    {.color = QStringLiteral("#111827"), .fontWeight = 700, .start = true}, how));
    const QStringList steps{
        QStringLiteral("Share your unique code/link with friends."),
        QStringLiteral("They register and successfully activate their account."),
        QStringLiteral("Boom! You receive +%1 PTS instantly in your balance.").arg(reward)};
    // The index starts at 0 while the number shown and the object name start at 1, so the steps
    // are InviteStep:1 to InviteStep:3. Number and text are aligned at the top so that the number
    // stays beside the first line when a step wraps.
    for (int i = 0; i < steps.size(); ++i) {
        auto *line = new QHBoxLayout();
        auto *number = new QLabel(QString::number(i + 1), how);
        number->setFixedSize(24, 24);
        number->setAlignment(Qt::AlignCenter);
        // A radius of 12 on a 24 by 24 label makes a circle. darker(160) divides the colour's
        // brightness by 1.6, so a brightness of 200 becomes 125.
        number->setStyleSheet(
            QStringLiteral("background-color:%1;color:%2;border-radius:12px;")
                .arg(inviteColourCss(inviteTint(appPrimaryColor, 0.15)),
                     // The number is thin: on the pale tint it needs a deeper ink.
                     HexColor(appPrimaryColor).darker(160).name()));
        line->addWidget(number, 0, Qt::AlignTop);
        auto *text = new Regular(
            steps[i], 13, {.color = QStringLiteral("#374151"), .lines = 3, .start = true}, how);
        text->setObjectName(QStringLiteral("InviteStep:%1").arg(i + 1));
        line->addWidget(text, 1);
        howColumn->addLayout(line);
    }
    column->addWidget(how);
    column->addStretch(1);
    // The scroll area takes ownership of the list. The list's layout has to exist before this
    // call, since Qt does not show a layout added to the widget afterwards.
    scroll->setWidget(list);
    return scroll;
}

// Called once loading is over. An empty list gives the placeholder picture alone, without a scroll
// area; otherwise there is one card per entry, in the order the provider holds them.
QWidget *ShareandInvite::buildHistory() {
    const QList<CoinHistoryResult> &rows = inviteBusiness()->coinHistoryList();
    if (rows.isEmpty()) {
        auto *none = new Nodata({.pictureHeight = 120, .pictureWidth = 120});
        none->setObjectName(QStringLiteral("InviteHistoryEmpty"));
        return none;
    }
    auto *scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget();
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const CoinHistoryResult &row : rows) {
        auto *card = new InviteBox(Qt::white, HexColor(QStringLiteral("#E5E7EB")), list);
        card->setObjectName(QStringLiteral("InviteHistoryCard"));
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(10);
        auto *letter = new QLabel(QStringLiteral("U"), card);
        letter->setFixedSize(40, 40);
        letter->setAlignment(Qt::AlignCenter);
        letter->setStyleSheet(
            QStringLiteral("background-color:%1;color:%2;border-radius:10px;"
                           "font-weight:700;")
                .arg(inviteColourCss(inviteTint(appPrimaryColor, 0.2)), appPrimaryColor));
        line->addWidget(letter);
        auto *texts = new QVBoxLayout();
        // A missing description or number counts as empty text while the separator stays, so an
        // entry with only a description ends in " @".
        auto *title = new Regular(
            row.description.value_or(QString()) + QStringLiteral(" @") +
                row.mobile_no.value_or(QString()),
            14, {.color = QStringLiteral("#111827"), .fontWeight = 600, .lines = 2, .start = true},
            card);
        title->setObjectName(QStringLiteral("InviteHistoryTitle"));
        texts->addWidget(title);
        texts->addWidget(new Regular(QStringLiteral("Successfully Refered"), 12,
                                     {.color = QStringLiteral("#6B7280"), .start = true}, card));
        line->addLayout(texts, 1);
        // Type 1 is a credit; any other a debit.
        const bool credit = row.type == 1;
        auto *amounts = new QVBoxLayout();
        // The sign comes from the entry's type, not from its amount: 50 with type 1 reads "+50",
        // with any other type "-50". A missing amount counts as 0. Unlike the balance, the figure
        // is not grouped, so 1234 reads "+1234".
        auto *amount = new Regular((credit ? QStringLiteral("+") : QStringLiteral("-")) +
                                       QString::number(row.amount.value_or(0)),
                                   14, {.color = appPrimaryColor, .fontWeight = 700}, card);
        amount->setObjectName(QStringLiteral("InviteHistoryAmount"));
        auto *word = new Regular(credit ? QStringLiteral("Credit") : QStringLiteral("Debit"), 12,
                                 {.color = QStringLiteral("#6B7280")}, card);
        word->setObjectName(QStringLiteral("InviteHistoryKind"));
        amounts->addWidget(amount, 0, Qt::AlignRight);
        amounts->addWidget(word, 0, Qt::AlignRight);
        line->addLayout(amounts);
        column->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay together at the top instead of spreading over
    // the page.
    column->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

void ShareandInvite::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemePalette::themed(Qt::white, QPalette::Window));
}

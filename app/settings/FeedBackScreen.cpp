/*
 * Shows a form with a star rating, a comment box and a submit button, and sends both values
 * through AuthProvider. The comment is copied to the provider as it is edited, while the rating
 * stays in m_rating until submit() passes it on as text. The provider's changed signal runs
 * follow(), which swaps the button for a spinner while a request is out. The form is reset after
 * the first frame, so a visit starts from half a star and no text. When the request completes, the
 * page takes itself off the panel if it is still on top.
 */
#include "settings/FeedBackScreen.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/StarRating.h"
#include "core/async/AfterFirstFrame.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/TranslateContextX.h"

namespace {

AuthProvider *feedbackAuth() {
    return appContainer().read(authProvider);
}

}  // namespace

QString FeedBackScreen::ratingText(qreal rating) {
    // Half steps only: one decimal says all of it.
    return QString::number(rating, 'f', 1);
}

FeedBackScreen::FeedBackScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FeedBackScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new CustomAppBar(
        new CustomBackButton({.showOnWide = true}),
        {.title = TranslateContextX::tr(this, QStringLiteral("FeedBack")), .title_center = false},
        this));
    auto *body = new QVBoxLayout();
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(16);
    body->addWidget(new Regular(QStringLiteral("Kindly rate us here - feedback helps us\nmake our "
                                               "tool even better!"),
                                16, {.fontWeight = 600}, this));
    m_stars = new StarRating(
        m_rating,
        [this](qreal rating) {
            // The stars show only what is given back to them.
            m_rating = rating;
            m_stars->setRating(rating);
        },
        this);
    m_stars->setObjectName(QStringLiteral("FeedbackStars"));
    body->addWidget(m_stars, 0, Qt::AlignHCenter);
    body->addWidget(new Regular(QStringLiteral("Can you tell us more?"), 18,
                                {.fontWeight = 700, .start = true}, this));
    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("FeedbackComment"));
    m_comment->setPlaceholderText(QStringLiteral("Add Feedback"));
    // Room for five lines of text; the 6px padding and 1px border above and below use 14 of the
    // extra 16. With a line spacing of 17 the box is 101 high.
    m_comment->setFixedHeight(5 * m_comment->fontMetrics().lineSpacing() + 16);
    m_comment->setStyleSheet(
        QStringLiteral("QPlainTextEdit{border:1px solid #C6C6C8;border-radius:8px;padding:6px;}"));
    connect(m_comment, &QPlainTextEdit::textChanged, this,
            [this] { feedbackAuth()->setFeedbackText(m_comment->toPlainText()); });
    body->addWidget(m_comment);
    m_submit = new MyButton(appPrimaryColor, QStringLiteral("Submit"), QStringLiteral("#FFFFFF"),
                            {.onclick = [this] { submit(); }, .height = 40}, this);
    m_submit->setObjectName(QStringLiteral("FeedbackSubmit"));
    m_submit->followAccent();
    m_spinner = new Loading(32, this);
    m_spinner->setObjectName(QStringLiteral("FeedbackSpinner"));
    body->addWidget(m_submit, 0, Qt::AlignHCenter);
    body->addWidget(m_spinner, 0, Qt::AlignHCenter);
    body->addStretch(1);
    column->addLayout(body, 1);
    connect(feedbackAuth(), &AuthProvider::changed, this, &FeedBackScreen::follow);
    // Sets the first state by hand; without it the button and the spinner would both show until
    // the provider's next change.
    follow();
    // Waits for the first frame because the button's width is taken from the window, which has no
    // final size during construction. A 1000px window gives 600, a 150px one gives 90 and so the
    // minimum of 120.
    runAfterFirstFrame(this, [this] {
        m_rating = 0.5;
        m_stars->setRating(m_rating);
        m_comment->clear();
        // Empties the provider's copy directly, without relying on clear() to emit textChanged.
        // The provider outlives the page, so it may still hold text from an earlier visit.
        feedbackAuth()->setFeedbackText(QString());
        m_submit->setFixedWidth(qMax(120, int(window()->width() * 0.6)));
    });
}

void FeedBackScreen::follow() {
    const bool busy = feedbackAuth()->isSendingFeedback();
    m_submit->setVisible(!busy);
    m_spinner->setVisible(busy);
}

void FeedBackScreen::submit() {
    AuthProvider *auth = feedbackAuth();
    // submit() is public, so hiding the button is not enough to keep a second request from
    // starting while one is out.
    if (auth->isSendingFeedback()) {
        return;
    }
    // Takes the text from the editor once more, so the check below works on what the box shows
    // now.
    auth->setFeedbackText(m_comment->toPlainText());
    if (auth->feedbackText().isEmpty()) {
        presentNotice({Notice::Kind::SnackBar, QStringLiteral("Please Enter Feedback"), {}, this});
        return;
    }
    // The page may be destroyed before the answer comes; the guarded pointer then reads as null.
    const QPointer<FeedBackScreen> self(this);
    auth->Submitreview(this, ratingText(m_rating), Completion<bool>([self](bool) {
                           PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
                           const auto top = panel->current();
                           // The result is ignored, but the position is not: if another page has
                           // been opened on top, pop() would close that one instead.
                           if (self && top && top->screen == self.data()) {
                               panel->pop();
                           }
                       }));
}

void FeedBackScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? HexColor(QStringLiteral("#1D262C")) : QColor(Qt::white));
}

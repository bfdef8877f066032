/*
 * Builds a support ticket sheet with a subject drop-down, a description field and a submit button,
 * and sends the ticket through the common provider. The description and the chosen subject are
 * copied into that provider as they change, so submit() passes no texts, just the business and
 * topic ids. The provider's changed signal leads to follow(), which swaps button and spinner and
 * picks up newly loaded topics. A pick in the drop-down goes through _chooseSubject(), which sets
 * the topic id. One event loop turn after construction the sheet is blanked.
 */
#include "onboarding/SupportTicket.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/HeadingTextFormField.h"
#include "components/Loading.h"
#include "components/MyButton.h"
#include "components/Semibold.h"
#include "components/TextEditingController.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/NavRoute.h"
#include "ui/SheetBox.h"
#include "ui/TranslateContextX.h"

namespace {

QString ticketInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
}

}  // namespace

SupportTicket::SupportTicket(QWidget *parent)
    : QWidget(parent), m_description(new TextEditingController({}, this)) {
    setObjectName(QStringLiteral("SupportTicket"));
    m_description->setObjectName(QStringLiteral("ticketDescription"));
    CommonProvider *common = appContainer().read(commonProvider);
    connect(m_description, &TextEditingController::changed, this,
            [this, common] { common->setDescriptionController(m_description->text()); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = (new SheetBox({}, CornerRadii{20, 20, 0, 0}, this))->followFill([] {
        return appIsDark ? QColor(Qt::black) : QColor(Qt::white);
    });
    outer->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 12, 0, 16);
    column->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(12, 0, 12, 0);
    // A button, so the kit's dialog frame on a wide window sees the sheet's own close and
    // adds none of its own.
    auto *closer = new QToolButton(box);
    closer->setObjectName(QStringLiteral("TicketClose"));
    closer->setAccessibleName(QStringLiteral("close"));
    closer->setAutoRaise(true);
    closer->setCursor(Qt::PointingHandCursor);
    closer->setIconSize(QSize(26, 26));
    closer->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // The glyph is drawn at 52 px and then marked with a pixel ratio of 2, which makes it 26
    // logical px, the icon size set above. The ratio is set after drawing so that the font size
    // and rect count in raw pixels. The colour is baked in, so a theme change needs a new pixmap.
    const auto closeIcon = [closer] {
        QPixmap glyph(52, 52);
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        painter.setFont(MaterialIcons::font(52));
        painter.setPen(QColor(ticketInk()));
        painter.drawText(glyph.rect(), Qt::AlignCenter,
                         QString(MaterialIcons::codepoint(QStringLiteral("close"))));
        painter.end();
        glyph.setDevicePixelRatio(2);
        closer->setIcon(QIcon(glyph));
    };
    closeIcon();
    ThemeNotifier::follow(closer, closeIcon);
    connect(closer, &QToolButton::clicked, this, [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    header->addWidget(closer);
    auto *title = new Semibold(TranslateContextX::tr(this, QStringLiteral("chatsupporttitle")), 16,
                               ticketInk(), {}, box);
    title->followThemeColor([] { return QColor(ticketInk()); });
    header->addWidget(title, 1);
    // As wide as the icon on the left, to keep the title near the middle of the row.
    header->addSpacing(26);
    column->addLayout(header);
    column->addSpacing(10);
    auto *line = new QWidget(box);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #BDBDBD;"));
    column->addWidget(line);

    auto *fields = new QVBoxLayout();
    fields->setContentsMargins(16, 16, 16, 0);
    fields->setSpacing(8);
    m_subjects = new AllDropdownTrigger(AllDropdownTriggerParams<Topic>{}, box);
    m_subjects->setObjectName(QStringLiteral("TicketSubject"));
    fields->addWidget(m_subjects);
    m_subjectError = new QLabel(box);
    m_subjectError->setObjectName(QStringLiteral("TicketSubjectError"));
    m_subjectError->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    m_subjectError->hide();
    fields->addWidget(m_subjectError);
    fields->addSpacing(6);
    m_descriptionField =
        new HeadingTextFormField(m_description, QString(),
                                 {.headingtext = QStringLiteral("Description"),
                                  .minHeight = 100,
                                  .ismultiplelineallow = true,
                                  .maxLines = 5,
                                  .minLines = 2,
                                  .type = KeyboardType::Multiline,
                                  .textInputAction = TextInputAction::Newline,
                                  .validator = [](const QString &text) -> std::optional<QString> {
                                      // Text of blanks or line breaks alone counts as empty.
                                      if (text.trimmed().isEmpty()) {
                                          return QStringLiteral("Please enter description");
                                      }
                                      return std::nullopt;
                                  }},
                                 box);
    m_descriptionField->setObjectName(QStringLiteral("TicketDescriptionField"));
    fields->addWidget(m_descriptionField);
    fields->addSpacing(12);
    m_submit = new MyButton(appPrimaryColor, TranslateContextX::tr(this, QStringLiteral("submit")),
                            QStringLiteral("#FFFFFF"), {.onclick = [this] { submit(); }}, box);
    m_submit->followAccent();
    m_submit->setObjectName(QStringLiteral("TicketSubmit"));
    fields->addWidget(m_submit);
    m_spinner = new Loading(40, box);
    m_spinner->setObjectName(QStringLiteral("TicketSending"));
    fields->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addLayout(fields);
    column->addStretch(1);

    connect(common, &CommonProvider::changed, this, &SupportTicket::follow);
    // Sets the button, spinner and topic list from the provider's present state, since changed may
    // not fire until later. m_topicCount starts at -1, so this call fills the drop-down even when
    // there are no topics.
    follow();
    // The provider may still hold the last ticket's texts, so both sides are blanked here.
    // Anything chosen or typed before this turn of the event loop is lost, so preset values only
    // after it. With this as the context object, the call is dropped if the sheet is deleted
    // first.
    QTimer::singleShot(0, this, [this, common] {
        if (common->topics().isEmpty()) {
            common->SupportTopicList(this);
        }
        common->setSubjectController({});
        common->setDescriptionController({});
        m_description->clear();
        m_subject.reset();
        m_topicId.clear();
        rebuildSubjects();
    });
}

void SupportTicket::follow() {
    const CommonProvider *common = appContainer().read(commonProvider);
    const bool sending = common->isTicketSending();
    m_submit->setVisible(!sending);
    m_spinner->setVisible(sending);
    // Only a different number of topics triggers a rebuild, so other changes in the provider, such
    // as the sending state, leave the drop-down alone.
    if (common->topics().size() != m_topicCount) {
        rebuildSubjects();
    }
}

// Hands the drop-down a complete new parameter set made from the provider's topics and m_subject,
// and records the count that follow() compares with.
void SupportTicket::rebuildSubjects() {
    const QList<Topic> &topics = appContainer().read(commonProvider)->topics();
    m_topicCount = int(topics.size());
    std::optional<Topic> chosen;
    if (m_subject) {
        chosen = Topic{.subject = *m_subject};
    }
    m_subjects->setParams(AllDropdownTriggerParams<Topic>{
        .items = topics,
        .itemLabel = [](const Topic &topic) { return topic.subject.value_or(QString()); },
        .selectedItem = chosen,
        .onSelected =
            [this](const Topic &topic) {
                const QString subject = topic.subject.value_or(QString());
                // _chooseSubject() ends in setParams(), which replaces this very callback, so it
                // waits until the callback has returned. The subject is copied because topic is a
                // reference that may not last until then.
                QTimer::singleShot(0, this, [this, subject] { _chooseSubject(subject); });
            },
        .title = QStringLiteral("Subject"),
        .hint = QStringLiteral("Select subject"),
        .showLabel = true,
        .heading = QStringLiteral("Subject"),
    });
}

void SupportTicket::_chooseSubject(const QString &subject) {
    CommonProvider *common = appContainer().read(commonProvider);
    m_subject = subject;
    common->setSubjectController(subject);
    const QList<Topic> &topics = common->topics();
    const Topic *match = nullptr;
    for (const Topic &topic : topics) {
        if (topic.subject.value_or(QString()) == subject) {
            match = &topic;
            break;
        }
    }
    // With topics 4 "Login" and 7 "Billing", choosing Billing gives the id "7" and an unknown
    // subject falls back to "4". With no topics, or a match without an id, m_topicId becomes
    // empty.
    if (match == nullptr && !topics.isEmpty()) {
        match = &topics.first();
    }
    m_topicId = match && match->id ? QString::number(*match->id) : QString();
    m_subjectError->hide();
    rebuildSubjects();
}

QString SupportTicket::subjectError() const {
    // isVisibleTo() asks whether the label itself has been hidden, so the answer holds even while
    // the sheet is not on screen, where isVisible() would be false.
    return m_subjectError->isVisibleTo(this) ? m_subjectError->text() : QString();
}

void SupportTicket::submit() {
    CommonProvider *common = appContainer().read(commonProvider);
    // Guards against calls that do not come from the button, which follow() hides while a ticket
    // is being sent.
    if (common->isTicketSending()) {
        return;
    }
    const bool subjectOk = m_subject && !m_subject->trimmed().isEmpty();
    m_subjectError->setText(QStringLiteral("Please select subject"));
    m_subjectError->setVisible(!subjectOk);
    // Runs even when the subject is missing, so one click checks both fields.
    const bool descriptionOk = m_descriptionField->field()->validate();
    if (!subjectOk || !descriptionOk) {
        return;
    }
    const auto &business = appContainer().read(addBusinesProvider)->selectedBusiness();
    // Stays empty when no business is selected or it has no id; the ticket is sent all the same.
    const QString businessId =
        business && business->business_id ? QString::number(*business->business_id) : QString();
    common->SupportTicket(businessId, this, m_topicId);
}

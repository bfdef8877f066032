/*
 * Shows the contacts of the local database provider as text rows under a search field, or an empty
 * view when none match. Typing and the provider's changed signal both lead to redraw(), which
 * filters again, rebuilds the rows and sets the clear button, heading and shimmer to match. The
 * constructor builds these parts before its first redraw(), which uses them unchecked. On the next
 * event loop turn it asks for a fetch if the provider holds no rows. The provider pointer may be
 * null, and the list is then empty.
 */
#include "parties/ContactList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "components/FormTextField.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/SearchField.h"
#include "components/Semibold.h"
#include "components/TapArea.h"
#include "components/TextEditingController.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "link/ChatUserListProvider.h"
#include "ui/DotedDivider.h"
#include "ui/Shimmer.h"
#include "ui/TranslateContextX.h"

namespace {

QString contactListInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

// The person icon in its 80-wide circle of the empty view.
class ContactListEmptyIcon final : public QWidget {
public:
    explicit ContactListEmptyIcon(QWidget *parent) : QWidget(parent) {
        setFixedSize(80, 80);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(
            new MaterialIcon(QStringLiteral("person"), 40, QColor(0x8A, 0x8F, 0x94), this), 0,
            Qt::AlignCenter);
    }

protected:
    // The colour is read at paint time, so a repaint after a theme change needs no stored state.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appIsDark ? QColor(0x2A, 0x33, 0x3A) : QColor(0xEE, 0xF0, 0xF2));
        p.drawEllipse(rect());
    }
};

}  // namespace

ContactList::ContactList(ContactAddType addType, QWidget *parent)
    : QWidget(parent), m_addType(addType), m_contacts(appContainer().read(localDbProvider)) {
    setObjectName(QStringLiteral("ContactList"));
    const auto tr = [this](const char *key) {
        return TranslateContextX::tr(this, QString::fromUtf8(key));
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 0);
    column->setSpacing(10);
    // Inside the party picker the picker's tab bar stands above the list.
    if (m_addType != ContactAddType::partycreate) {
        auto *header = new Semibold(tr("contacts"), 18, contactListInk(), {.start = true}, this);
        header->setObjectName(QStringLiteral("contactListHeader"));
        header->followThemeColor([] { return QColor(contactListInk()); });
        m_header = header;
        column->addWidget(m_header);
    }

    m_search = new TextEditingController(QString(), this);
    // Created before the field that takes it as its suffix; redraw() shows it only while there is
    // text to clear.
    m_clear = new TapArea([this] { clearSearch(); });
    m_clear->setObjectName(QStringLiteral("contactSearchClear"));
    m_clear->setFixedSize(28, 28);
    auto *clearRow = new QHBoxLayout(m_clear);
    clearRow->setContentsMargins(0, 0, 0, 0);
    clearRow->addWidget(
        new MaterialIcon(QStringLiteral("close"), 18, QColor(0x8A, 0x8F, 0x94), m_clear));
    auto *search = new SearchField(m_search,
                                   {.bgcolor = QStringLiteral("#858597"),
                                    .hintcolor = QStringLiteral("#797C7B"),
                                    .hinttext = QStringLiteral("Search Contacts..."),
                                    .leftpadding = 8,
                                    .textcolor = contactListInk(),
                                    .containerheight = 60,
                                    .suffix = m_clear},
                                   this);
    search->setObjectName(QStringLiteral("contactSearch"));
    m_searchBox = search;
    column->addWidget(search);
    connect(m_search, &TextEditingController::changed, this, &ContactList::redraw);

    auto *heading = new Regular(tr("contacton") + QLatin1Char(' ') + tr("appname"), 13,
                                {.color = contactListInk(), .start = true}, this);
    heading->setObjectName(QStringLiteral("contactHeading"));
    heading->followThemeColor([] { return QColor(contactListInk()); });
    m_heading = heading;
    column->addWidget(m_heading);

    // redraw() switches this stack by index, so the order matters: the empty view is added first
    // as 0 and the scroll area second as 1.
    auto *bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_empty = new QWidget(bodyHost);
    m_empty->setObjectName(QStringLiteral("contactEmpty"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->addStretch(1);
    empty->addWidget(new ContactListEmptyIcon(m_empty), 0, Qt::AlignHCenter);
    empty->addSpacing(12);
    auto *none = new Semibold(tr("contactnot"), 15, contactListInk(), {}, m_empty);
    none->followThemeColor([] { return QColor(contactListInk()); });
    empty->addWidget(none, 0, Qt::AlignHCenter);
    empty->addWidget(new Regular(tr("contactnot_sub"), 12, {.opacity = 0.7}, m_empty), 0,
                     Qt::AlignHCenter);
    empty->addStretch(2);
    m_body->addWidget(m_empty);

    auto *scroll = new QScrollArea(bodyHost);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_list = new QWidget(scroll);
    m_listRows = new QVBoxLayout(m_list);
    m_listRows->setContentsMargins(0, 0, 0, 0);
    m_listRows->setSpacing(0);
    scroll->setWidget(m_list);
    m_body->addWidget(scroll);

    // bodyHost is handed to the shimmer, so the column takes the shimmer and not bodyHost.
    m_shimmer = new Shimmer(bodyHost, false, this, 1200);
    column->addWidget(m_shimmer, 1);

    if (m_contacts) {
        connect(m_contacts, &LocalDbProvider::changed, this, &ContactList::redraw);
    }
    redraw();
    // Waits until the constructor is done; rows already loaded by then are used as they are,
    // without another fetch.
    QTimer::singleShot(0, this, [this] {
        if (m_contacts && m_contacts->contactRows().isEmpty()) {
            m_contacts->fetchContacts();
        }
    });
}

void ContactList::clearSearch() {
    m_search->clear();
    // The ancestor check limits this to a widget inside the list, so focus elsewhere in the window
    // is left alone.
    if (QWidget *focused = focusWidget(); focused != nullptr && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    // Refreshes the list whether or not clearing the text has sent a changed signal.
    redraw();
}

void ContactList::redraw() {
    const QString ownId = appContainer().read(chatUserListProvider)->userId();
    // m_contacts is tested on each use because a QPointer turns null when the provider is
    // destroyed.
    m_rows = m_contacts ? m_contacts->filterContacts(false, m_search->text(), ownId)
                        : QList<ContactFecthListData>();
    m_clear->setVisible(!m_search->text().isEmpty());
    m_heading->setVisible(!m_rows.isEmpty());
    // Takes out rows, dividers and the closing stretch alike; the stretch has no widget, and
    // deleting null does nothing. Without this the old rows would stay above the new ones. Widgets
    // are deleted at once, so nothing may keep a pointer to a row.
    while (QLayoutItem *item = m_listRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Dividers stand between rows only: three contacts give two dividers, and with the stretch
        // six items.
        if (i > 0) {
            m_listRows->addWidget(dotedDivider(m_list));
        }
        const ContactFecthListData &row = m_rows.at(i);
        // A missing name or number counts as empty text, so a contact without a name starts with
        // the two separating spaces.
        auto *line = new Regular(
            row.name.value_or(QString()) + QStringLiteral("  ") + row.mobile.value_or(QString()),
            14, {.start = true}, m_list);
        line->setContentsMargins(12, 10, 12, 10);
        m_listRows->addWidget(line);
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    m_listRows->addStretch(1);
    m_body->setCurrentIndex(m_rows.isEmpty() ? 0 : 1);
    m_shimmer->setShimmerEnabled(m_contacts && m_contacts->isContactsLoading());
}

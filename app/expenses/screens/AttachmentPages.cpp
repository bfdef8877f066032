/*
 * Shows one widget at a time out of a stack and keeps the title, arrows and dots in step with it.
 * m_index is the shared state: the arrow buttons and the arrow keys both go through showPage(),
 * which limits the number, stores it and calls refresh() to bring everything else into line.
 * Adding a page also ends in refresh(), since the total in the title and the need for arrows may
 * change. The free function at the end builds the page used when there is no picture to show.
 */
#include "expenses/screens/AttachmentPages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"

namespace {

// One dot per page: the current one wide, the others small and faint.
class PageDots final : public QWidget {
public:
    // The dots keep no copy of the count or index; they read both from the pages widget at each
    // paint. That widget owns them through its layout, and its refresh() has to call update() for
    // a change to be seen.
    explicit PageDots(const AttachmentPages *pages) : m_pages(pages) {
        setObjectName(QStringLiteral("attachmentDots"));
        setFixedHeight(12);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const int count = m_pages->count();
        // The total is one wide dot of 16, the other dots at 6 each, and a gap of 6 between
        // neighbours. Three pages give 16 + 12 + 12 = 40, so in a widget 100 wide the row starts
        // at x = 30 and ends at 70.
        const int width = 16 + (count - 1) * 6 + (count - 1) * 6;
        qreal x = (this->width() - width) / 2.0;
        const QColor ink = HexColor::hexToColor(appPrimaryColor);
        for (int i = 0; i < count; ++i) {
            const bool current = i == m_pages->index();
            QColor fill = ink;
            fill.setAlphaF(current ? 1.0 : 0.25);
            painter.setBrush(fill);
            const qreal w = current ? 16 : 6;
            painter.drawRoundedRect(QRectF(x, 3, w, 6), 3, 3);
            x += w + 6;
        }
    }

private:
    const AttachmentPages *m_pages;
};

}  // namespace

AttachmentPages::AttachmentPages(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The title is made here but not put in this column. The host places title() in its own
    // header, which also gives the label its parent.
    m_title = new QLabel();
    m_title->setObjectName(QStringLiteral("attachmentsTitle"));
    QFont font = m_title->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_pages = new QStackedWidget();
    m_pages->setObjectName(QStringLiteral("attachmentPager"));
    auto *row = new QHBoxLayout();
    m_previous = new QPushButton(QStringLiteral("‹"));
    m_previous->setObjectName(QStringLiteral("attachmentPrevious"));
    m_next = new QPushButton(QStringLiteral("›"));
    m_next->setObjectName(QStringLiteral("attachmentNext"));
    for (QPushButton *button : {m_previous, m_next}) {
        button->setFlat(true);
        button->setFixedWidth(32);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { font-size: 26px; border: none; }"));
    }
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_index - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_index + 1); });
    row->addWidget(m_previous);
    row->addWidget(m_pages, 1);
    row->addWidget(m_next);
    column->addLayout(row, 1);
    m_dots = new PageDots(this);
    column->addWidget(m_dots);
    // A plain QWidget takes no keyboard focus, and without focus keyPressEvent() would not get the
    // arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

// Turns the zero-based index into a page number for reading: index 1 of 3 gives "(2/3)". With no
// pages it gives "(0/0)" rather than "(1/0)".
QString AttachmentPages::titleFor(int index, int count) {
    return QStringLiteral("Attachments (%1/%2)").arg(count == 0 ? 0 : index + 1).arg(count);
}

void AttachmentPages::addPage(QWidget *page) {
    m_pages->addWidget(page);
    refresh();
}

int AttachmentPages::count() const {
    return m_pages->count();
}

QWidget *AttachmentPages::currentPage() const {
    return m_pages->currentWidget();
}

void AttachmentPages::showPage(int index) {
    // The empty case is split off because std::clamp needs a lower bound that is not above the
    // upper one, and count() - 1 would be -1. With three pages, -1 becomes 0 and 7 becomes 2, so
    // the callers can pass m_index - 1 or + 1 unchecked.
    const int clamped = count() == 0 ? 0 : std::clamp(index, 0, count() - 1);
    const bool moved = clamped != m_index;
    m_index = clamped;
    refresh();
    // The signal comes after refresh(), so a listener already finds the new page and title in
    // place. Pressing Left on the first page changes nothing and sends no signal.
    if (moved) {
        Q_EMIT pageChanged(m_index);
    }
}

void AttachmentPages::refresh() {
    if (count() > 0) {
        m_pages->setCurrentIndex(m_index);
    }
    m_title->setText(titleFor(m_index, count()));
    const bool several = count() > 1;
    m_previous->setVisible(several);
    m_next->setVisible(several);
    m_previous->setEnabled(m_index > 0);
    m_next->setEnabled(m_index < count() - 1);
    m_dots->setVisible(several);
    m_dots->update();
}

void AttachmentPages::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Left) {
        showPage(m_index - 1);
    } else if (event->key() == Qt::Key_Right) {
        showPage(m_index + 1);
    } else {
        // Other keys go to the base class, which leaves them unaccepted so that a parent can still
        // handle them.
        QWidget::keyPressEvent(event);
    }
}

QWidget *attachmentFallback(const QString &icon, const QString &name, const QString &message) {
    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("attachmentFallback"));
    // The text is also kept as a property, so the reason can be read from the box without
    // searching for its label.
    box->setProperty("message", message);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new MaterialIcon(icon, 56, QColor("#A8A8A8")), 0, Qt::AlignHCenter);
    auto *title = new Regular(name, 13, {.color = QStringLiteral("#000000"), .lines = 2});
    title->setObjectName(QStringLiteral("fallbackName"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *why = new Regular(message, 12, {.color = QStringLiteral("#727272")});
    why->setObjectName(QStringLiteral("fallbackMessage"));
    column->addWidget(why, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

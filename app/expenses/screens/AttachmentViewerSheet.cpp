#include "expenses/screens/AttachmentViewerSheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/Tappable.h"
#include "core/gateway/NetworkImageCache.h"
#include "core/gateway/Urls.h"
#include "expenses/screens/SheetSurface.h"
#include "ui/NavRoute.h"

AttachmentViewerSheet::AttachmentViewerSheet(QList<AttachmentItem> items, int index,
                                             QWidget *parent)
    : QWidget(parent), m_items(std::move(items)) {
    setObjectName(QStringLiteral("AttachmentViewerSheet"));
    expenseSheetSurface(this);
    m_index = m_items.isEmpty() ? 0 : std::clamp(index, 0, int(m_items.size()) - 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    auto *header = new QHBoxLayout();
    m_title = new QLabel();
    m_title->setObjectName(QStringLiteral("attachmentsTitle"));
    QFont font = m_title->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    header->addWidget(m_title, 1);
    auto *close =
        new Tappable(new MaterialIcon(QStringLiteral("close"), 24, QColor("#000000")), [this] {
            if (NavRoute *route = NavRoute::of(this)) {
                route->close();
            }
        });
    close->setObjectName(QStringLiteral("attachmentsClose"));
    header->addWidget(close);
    column->addLayout(header);
    m_pages = new QStackedWidget();
    m_pages->setMinimumHeight(300);
    for (const AttachmentItem &item : m_items) {
        m_pages->addWidget(page(item));
    }
    auto *row = new QHBoxLayout();
    auto *previous = new QPushButton(QStringLiteral("‹"));
    previous->setObjectName(QStringLiteral("attachmentPrevious"));
    auto *next = new QPushButton(QStringLiteral("›"));
    next->setObjectName(QStringLiteral("attachmentNext"));
    for (QPushButton *button : {previous, next}) {
        button->setFlat(true);
        button->setFixedWidth(32);
        button->setVisible(m_items.size() > 1);
    }
    connect(previous, &QPushButton::clicked, this, [this] { showPage(m_index - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showPage(m_index + 1); });
    row->addWidget(previous);
    row->addWidget(m_pages, 1);
    row->addWidget(next);
    column->addLayout(row, 1);
    if (m_items.size() > 1) {
        m_dots = new QLabel();
        m_dots->setObjectName(QStringLiteral("attachmentDots"));
        m_dots->setAlignment(Qt::AlignCenter);
        column->addWidget(m_dots);
    }
    setFocusPolicy(Qt::StrongFocus);
    showPage(m_index);
}

void AttachmentViewerSheet::showPage(int index) {
    if (m_items.isEmpty()) {
        m_title->setText(QStringLiteral("Attachments (0/0)"));
        return;
    }
    m_index = std::clamp(index, 0, int(m_items.size()) - 1);
    m_pages->setCurrentIndex(m_index);
    m_title->setText(QStringLiteral("Attachments (%1/%2)").arg(m_index + 1).arg(m_items.size()));
    if (m_dots) {
        QString dots;
        for (int i = 0; i < m_items.size(); ++i) {
            dots += i == m_index ? QStringLiteral("● ") : QStringLiteral("○ ");
        }
        m_dots->setText(dots.trimmed());
    }
}

void AttachmentViewerSheet::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Left) {
        showPage(m_index - 1);
    } else if (event->key() == Qt::Key_Right) {
        showPage(m_index + 1);
    } else {
        QWidget::keyPressEvent(event);
    }
}

QWidget *AttachmentViewerSheet::page(const AttachmentItem &item) {
    auto *label = new QLabel();
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    const QString noPreview = QStringLiteral("Preview not available\n") + item.name();
    if (!item.isImage()) {
        label->setText(noPreview);
        label->setProperty("preview", false);
        return label;
    }
    if (item.file) {
        const QPixmap picture(*item.file);
        label->setPixmap(
            picture.scaled(QSize(480, 360), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->setProperty("preview", !picture.isNull());
        return label;
    }
    if (!AttachmentItem::mayFetch(*item.url, Urls::imgurl())) {
        // Only the file server's own addresses are fetched.
        label->setText(noPreview);
        label->setProperty("preview", false);
        return label;
    }
    label->setText(QStringLiteral("Loading…"));
    label->setProperty("preview", true);
    NetworkImageCache::instance().load(
        QUrl(*item.url), label, Completion<QImage>(label, [label, noPreview](const QImage &image) {
            if (image.isNull()) {
                label->setText(noPreview);
                return;
            }
            label->setPixmap(QPixmap::fromImage(image).scaled(QSize(480, 360), Qt::KeepAspectRatio,
                                                              Qt::SmoothTransformation));
        }));
    return label;
}

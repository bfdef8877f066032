#include "restaurant/floor/KeptCard.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

// How long one turn may spend making pictures, and how soon after a change it starts.
constexpr qint64 kKeepBudgetMs = 1;
constexpr int kKeepDelayMs = 8;

// The cards waiting for their picture, made a few a turn.
QList<QPointer<KeptCard>> &waiting() {
    static QList<QPointer<KeptCard>> cards;
    return cards;
}

void keepSome();

void scheduleKeeping() {
    static bool scheduled = false;
    if (!scheduled) {
        scheduled = true;
        QTimer::singleShot(kKeepDelayMs, [] {
            scheduled = false;
            keepSome();
        });
    }
}

void keepSome() {
    QElapsedTimer budget;
    budget.start();
    QList<QPointer<KeptCard>> &cards = waiting();
    qsizetype at = 0;
    for (; at < cards.size() && budget.elapsed() < kKeepBudgetMs; ++at) {
        if (KeptCard *card = cards.at(at)) {
            card->keepNow();
        }
    }
    cards.remove(0, at);
    if (!cards.isEmpty()) {
        scheduleKeeping();
    }
}

// Events on a part that leave its look as it was.
bool leavesLook(QEvent::Type type) {
    switch (type) {
        case QEvent::Timer:
        case QEvent::MetaCall:
        case QEvent::ToolTip:
        case QEvent::WhatsThis:
        case QEvent::StatusTip:
        case QEvent::QueryWhatsThis:
        case QEvent::DeferredDelete:
        case QEvent::ChildPolished:
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::DynamicPropertyChange:
        case QEvent::LayoutRequest:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::Destroy:
            return true;
        default:
            return false;
    }
}

}  // namespace

KeptCard::KeptCard(const CardLook &look, QWidget *parent) : CardFrame(look, parent) {}

KeptCard::~KeptCard() {
    // Its parts go after it: nothing of theirs reaches a card half gone.
    for (QWidget *part : findChildren<QWidget *>()) {
        part->removeEventFilter(this);
    }
}

void KeptCard::watchParts() {
    for (QWidget *part : findChildren<QWidget *>()) {
        part->installEventFilter(this);
    }
    drop();
}

void KeptCard::drop() {
    if (m_kept) {
        m_kept = false;
        m_picture = QPixmap();
        // Each part is painted on its own again, and repaints as it changes.
        for (QWidget *part : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            part->setUpdatesEnabled(true);
        }
    }
}

void KeptCard::keepLater() {
    if (!m_queued && !m_kept && isVisible()) {
        m_queued = true;
        waiting().append(this);
        scheduleKeeping();
    }
}

void KeptCard::keepNow() {
    m_queued = false;
    if (m_kept || width() <= 0 || height() <= 0) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    // On the ground it stands on: an opaque picture is copied, not blended, when drawn.
    const QWidget *under = parentWidget() != nullptr ? parentWidget() : this;
    picture.fill(under->palette().color(QPalette::Window));
    m_keeping = true;
    render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    m_keeping = false;
    m_picture = picture;
    m_kept = true;
    // The parts are in the picture: not painted, and not even visited, while it holds.
    for (QWidget *part : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        part->setUpdatesEnabled(false);
    }
}

bool KeptCard::event(QEvent *event) {
    switch (event->type()) {
        case QEvent::Show:
            m_shown = true;
            break;
        case QEvent::Resize:
            // A card sized while hidden hears of it when shown: its picture may be of that
            // size already.
            if (m_picture.deviceIndependentSize().toSize() != size()) {
                drop();
            }
            break;
        case QEvent::Hide:
            m_shown = false;
            drop();
            break;
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::EnabledChange:
        case QEvent::ActivationChange:
            drop();
            break;
        case QEvent::ChildAdded:
            if (auto *part = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
                part->installEventFilter(this);
            }
            drop();
            break;
        default:
            break;
    }
    return CardFrame::event(event);
}

bool KeptCard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Paint) {
        return CardFrame::eventFilter(watched, event);
    }
    // A part shown, moved or sized as the card is first shown: as the card was made.
    const QEvent::Type type = event->type();
    const bool showing = !m_shown && (type == QEvent::Show || type == QEvent::ShowToParent ||
                                      type == QEvent::Move || type == QEvent::Resize);
    if (!showing && !leavesLook(type)) {
        if (m_kept) {
            drop();
        }
        keepLater();
    }
    return CardFrame::eventFilter(watched, event);
}

void KeptCard::paintEvent(QPaintEvent *event) {
    if (m_kept && !m_keeping) {
        QPainter(this).drawPixmap(0, 0, m_picture);
        return;
    }
    CardFrame::paintEvent(event);
    if (!m_keeping) {
        keepLater();
    }
}

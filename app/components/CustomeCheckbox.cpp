/*
 * Builds a tick box and an optional label inside one row that takes taps. The box and the row
 * share one handler, which passes the opposite of m_value to the caller and changes nothing
 * itself. The new state appears only when the caller answers with setValue(), which updates
 * m_value and the drawn box together.
 */
#include "components/CustomeCheckbox.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "components/Regular.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"

namespace {

// The box itself: filled and ticked, or outlined.
class CheckSquare final : public QWidget {
public:
    // Changes only the drawing and does not call the tap handler.
    void setTicked(bool ticked) {
        m_ticked = ticked;
        update();
    }

    CheckSquare(bool ticked, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_ticked(ticked), m_onTap(std::move(onTap)) {
        setFixedSize(18, 18);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        if (m_ticked) {
            p.setPen(Qt::NoPen);
            p.setBrush(appIsDark ? HexColor(QStringLiteral("#676767")) : HexColor(appPrimaryColor));
            p.drawRoundedRect(box, 2, 2);
            p.setPen(QPen(Qt::white, 2));
            // The box is 15 wide after its inset, leaving 9 for the tick: it runs from (4.5, 9)
            // down to (8.1, 13.5) and up to (13.5, 4.5).
            const QRectF r = box.adjusted(3, 3, -3, -3);
            p.drawPolyline(QPolygonF{QPointF(r.left(), r.center().y()),
                                     QPointF(r.left() + r.width() * 0.4, r.bottom()),
                                     QPointF(r.right(), r.top())});
        } else {
            p.setPen(QPen(appIsDark ? QColor(255, 255, 255, 179) : QColor(0, 0, 0, 138), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 2, 2);
        }
    }
    // The event stays accepted, so Qt does not pass it on to the row beneath and one tap reports
    // once. Releasing outside the box cancels the tap.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (rect().contains(event->position().toPoint()) && m_onTap) {
            m_onTap();
        }
    }

private:
    bool m_ticked;
    std::function<void()> m_onTap;
};

// Taps beside the box say the same: the opposite of the current value.
class CheckRow final : public QWidget {
public:
    CheckRow(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_onTap(std::move(onTap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (rect().contains(event->position().toPoint()) && m_onTap) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

CustomeCheckbox::CustomeCheckbox(bool value, const QString &label,
                                 std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent), m_value(value), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("CustomeCheckbox"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Reads m_value when the tap comes, not when the handler is made, so it stays right after
    // later setValue() calls.
    const auto flip = [this] {
        if (m_onChanged) {
            m_onChanged(!m_value);
        }
    };
    auto *row = new CheckRow(flip, this);
    auto *inner = new QHBoxLayout(row);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(8);
    m_box = new CheckSquare(value, flip, row);
    inner->addWidget(m_box);
    // Without a label no text widget is made and labelWidget() stays null.
    if (!label.isEmpty()) {
        auto *text =
            new Regular(label, 12,
                        {.color = appIsDark ? QStringLiteral("#676767") : QStringLiteral("#000000"),
                         .start = true},
                        row);
        m_label = text;
        text->followThemeColor(
            [] { return appIsDark ? QColor(0x67, 0x67, 0x67) : QColor(Qt::black); });
        // Taps on the text fall through to the row, which reports them.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps a tight layout from squeezing the text below its full width.
        m_label->setMinimumWidth(m_label->sizeHint().width());
        inner->addWidget(m_label);
    }
    layout->addWidget(row);
}

// Does not call m_onChanged, so the caller can use it inside its own change handler without
// starting a loop.
void CustomeCheckbox::setValue(bool value) {
    m_value = value;
    // The cast holds because the constructor makes m_box a CheckSquare; the header knows it only
    // as a QWidget.
    static_cast<CheckSquare *>(m_box)->setTicked(value);
}

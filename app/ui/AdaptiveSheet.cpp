#include "ui/AdaptiveSheet.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRegion>
#include <QVBoxLayout>

#include "core/container/AppGlobals.h"
#include "core/theme/ThemeNotifier.h"
#include "ui/Navigator.h"
#include "ui/Responsive.h"

namespace {

constexpr int closeIconSize = 22;
constexpr int closeMargin = 6;
constexpr int closeInset = 8;
constexpr int inkRadius = 20;
constexpr qreal cornerRadius = 20;

// The close icon over the dialog's top right corner.
class SheetCloseButton final : public QAbstractButton {
public:
    explicit SheetCloseButton(QWidget *parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("sheetCloseButton"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Close"));
        setAttribute(Qt::WA_Hover);
        const int side = closeIconSize + 2 * closeMargin;
        setFixedSize(side, side);
        ThemeNotifier::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = appIsDark ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.87);
        const QPointF centre = QRectF(rect()).center();
        if (underMouse() || isDown()) {
            QColor ink = colour;
            ink.setAlphaF(isDown() ? 0.16 : 0.08);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(centre, inkRadius, inkRadius);
        }
        // The cross of the standard close icon: 14 of its 24 units.
        const qreal arm = closeIconSize * 7.0 / 24.0;
        painter.setPen(QPen(colour, closeIconSize / 12.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
        painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
    }
};

// A content that brings its own close control (a button named or labelled "close").
bool hasOwnCloseButton(const QWidget *content) {
    for (const QAbstractButton *button : content->findChildren<QAbstractButton *>()) {
        if (button->objectName().contains(QLatin1String("close"), Qt::CaseInsensitive) ||
            button->accessibleName().compare(QLatin1String("close"), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QColor sheetSurfaceColour() {
    return appIsDark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white);
}

// The dialog form: the builder's content on a surface of its own (no sheet draws its text
// over the dimmed page), round corners, and the close icon unless the content has its own.
class SheetDialogFrame final : public QWidget {
public:
    SheetDialogFrame(const Util::SheetBuilder &builder, bool showCloseButton, QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("sheetDialogFrame"));
        ThemeNotifier::follow(this, [this] { update(); });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *content = builder ? builder(this) : nullptr;
        if (content != nullptr) {
            layout->addWidget(content);
        }
        if (showCloseButton && (content == nullptr || !hasOwnCloseButton(content))) {
            m_close = new SheetCloseButton(this);
            connect(m_close, &QAbstractButton::clicked, this, [this] {
                if (NavRoute *route = NavRoute::of(this)) {
                    route->close();
                }
            });
        }
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), sheetSurfaceColour());
    }

    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        // A mask, not a graphics effect: Qt leaves the area of opaque children out of
        // what it paints behind them, so only a mask keeps the corners see-through.
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        setMask(QRegion(corners.toFillPolygon().toPolygon()));
        if (m_close != nullptr) {
            m_close->move(width() - closeInset - m_close->width(), closeInset);
            m_close->raise();
        }
    }

private:
    QAbstractButton *m_close = nullptr;
};

}  // namespace

namespace Util {

NavRoute *showAdaptiveSheet(QWidget *context, SheetBuilder builder, Completion<QVariant> done,
                            const AdaptiveSheetOptions &options) {
    ModalOptions modal;
    modal.barrierDismissible = options.barrierDismissible;
    if (Responsive::isMobile(context)) {
        Navigator *navigator = Navigator::of(context);
        if (navigator == nullptr) {
            PendingResult(std::move(done)).complete();
            return nullptr;
        }
        modal.placement = ModalOptions::Placement::Bottom;
        modal.draggable = true;
        return navigator->pushModal(
            QString(), modal,
            [builder = std::move(builder)](QWidget *parent) -> QWidget * {
                QWidget *content = builder ? builder(parent) : nullptr;
                // The route hands out the content itself, so it is given the surface
                // rather than wrapped in a frame.
                if (content != nullptr) {
                    const auto surface = [content] {
                        QPalette palette = content->palette();
                        palette.setColor(QPalette::Window, sheetSurfaceColour());
                        content->setPalette(palette);
                    };
                    surface();
                    ThemeNotifier::follow(content, surface);
                    content->setAutoFillBackground(true);
                }
                return content;
            },
            std::move(done));
    }
    Navigator *navigator = Navigator::rootOf(context);
    if (navigator == nullptr) {
        PendingResult(std::move(done)).complete();
        return nullptr;
    }
    modal.placement = ModalOptions::Placement::Centre;
    modal.margin = 24;
    modal.maxWidth = options.maxDialogWidth;
    modal.maxHeightFactor = 0.9;
    const bool closeButton = options.showCloseButton;
    return navigator->pushModal(
        QString(), modal,
        [builder = std::move(builder), closeButton](QWidget *parent) -> QWidget * {
            return new SheetDialogFrame(builder, closeButton, parent);
        },
        std::move(done));
}

}  // namespace Util

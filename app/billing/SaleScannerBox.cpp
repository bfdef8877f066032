/*
 * Shows either a dark panel with a button or a live camera view in a fixed-height box with rounded
 * corners. A click does not switch the box itself: it asks the scan object to start, and the box
 * changes when that object signals scannerActiveChanged. The camera view comes from the shared
 * scan hooks, and the codes it reads go back to the scan object. The box keeps a reference to that
 * object, which therefore has to be alive whenever the button is clicked or a view is made.
 */
#include "billing/SaleScannerBox.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>

#include "billing/SaleCodeScan.h"
#include "billing/SaleScanHooks.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/theme/MaterialIcons.h"
#include "ui/Responsive.h"

namespace {

constexpr int kScanBoxHeight = 150;
constexpr int kScanBoxRadius = 12;

}  // namespace

// Builds just the inactive panel. The camera view is made in showActive and the geometry is set in
// resizeEvent, so nothing here depends on the final size.
SaleScannerBox::SaleScannerBox(SaleCodeScan &scan, QWidget *parent, bool phoneOnWide)
    : QWidget(parent), m_scan(scan), m_phoneOnWide(phoneOnWide) {
    setObjectName(QStringLiteral("scannerBox"));
    setFixedHeight(kScanBoxHeight);
    setContentsMargins(0, 0, 0, 0);

    m_inactive = new QWidget(this);
    m_inactive->setObjectName(QStringLiteral("scannerInactive"));
    // A plain widget paints its style-sheet background with this attribute set.
    m_inactive->setAttribute(Qt::WA_StyledBackground);
    m_inactive->setStyleSheet(QStringLiteral("#scannerInactive{background:rgba(0,0,0,0.87)}"));
    auto *centre = new QHBoxLayout(m_inactive);
    m_activate = new QPushButton(m_inactive);
    m_activate->setObjectName(QStringLiteral("activateScanner"));
    m_activate->setFixedSize(170, 38);
    m_activate->setCursor(Qt::PointingHandCursor);
    // The camera glyph drawn into an icon, so the label keeps the button's own font.
    QPixmap icon(18 * devicePixelRatio(), 18 * devicePixelRatio());
    // The pixmap holds 18 x ratio real pixels, 36 at a ratio of 2. With the ratio set before
    // painting, the drawing below can stay in 18 x 18 logical units.
    icon.setDevicePixelRatio(devicePixelRatio());
    // A new pixmap has undefined content, so it is cleared before the glyph is drawn on it.
    icon.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // icon is made from it.
        QPainter painter(&icon);
        painter.setFont(MaterialIcons::font(18));
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 18, 18), Qt::AlignCenter,
                         QString(MaterialIcons::codepoint(QStringLiteral("camera_alt"))));
    }
    m_activate->setIcon(QIcon(icon));
    m_activate->setIconSize(QSize(18, 18));
    m_activate->setText(QStringLiteral("Activate Scanner"));
    ThemePalette::followStyle(m_activate, [] {
        return QStringLiteral(
                   "QPushButton{background:%1;color:white;border:none;"
                   "border-radius:19px;font-size:13px}")
            .arg(appPrimaryColor);
    });
    connect(m_activate, &QPushButton::clicked, this, &SaleScannerBox::onActivate);
    centre->addWidget(m_activate, 0, Qt::AlignCenter);

    connect(&m_scan, &SaleCodeScan::scannerActiveChanged, this, &SaleScannerBox::showActive);
}

// The layout is tested at the click and not at construction, so a window resized in between takes
// the right path.
void SaleScannerBox::onActivate() {
    if (!m_phoneOnWide || Responsive::isMobile(this)) {
        m_scan._activateScanner();
    } else {
        m_scan.openPhoneScan();
    }
}

// An existing view is deleted first, which also nulls the QPointer. The tests of m_camera further
// down therefore see the new view or none, and a second activation replaces the view instead of
// stacking another one.
void SaleScannerBox::showActive(bool active) {
    if (m_camera) {
        // Going away releases the camera with the view.
        delete m_camera.data();
    }
    if (active) {
        const SaleScanHooks &hooks = saleScanHooks();
        // The callback is handed to the camera view and may run later, so it holds a guarded
        // pointer and drops codes once the scan object is gone.
        QPointer<SaleCodeScan> scan(&m_scan);
        m_camera = hooks.cameraView ? hooks.cameraView(this,
                                                       [scan](const QString &code) {
                                                           if (scan) {
                                                               scan->onCameraCode(code);
                                                           }
                                                       })
                                    : nullptr;
        if (!m_camera) {
            m_scan.cameraViewFailed();
            return;
        }
        m_camera->setObjectName(QStringLiteral("scannerCamera"));
        // The box is not resized when the view appears, so no resize event would place it; the
        // geometry has to be set here as well.
        m_camera->setGeometry(rect().adjusted(1, 1, -1, -1));
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_camera->show();
    }
    m_inactive->setVisible(!m_camera);
}

void SaleScannerBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // One pixel in, so the border drawn by the box shows around the content.
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    m_inactive->setGeometry(inner);
    if (m_camera) {
        m_camera->setGeometry(inner);
    }
    // The mask is in widget coordinates and does not follow the size, so it is rebuilt on each
    // resize.
    clipToCorners();
}

// The mask cuts the child widgets too, which painting round corners in the box alone would not do
// to the camera view.
void SaleScannerBox::clipToCorners() {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kScanBoxRadius, kScanBoxRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void SaleScannerBox::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border(QStringLiteral("#797C7B"));
    border.setAlphaF(0.3f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1 pixel pen is centred on its path, so the half-pixel inset puts the line on whole pixels:
    // 300 wide, it runs from 0.5 to 299.5 and stays inside the box.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kScanBoxRadius,
                            kScanBoxRadius);
}

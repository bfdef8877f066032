/*
 * Shows a UPI ID as a scannable code in a modal on the root navigator. The static entry point
 * pushes a route whose builder makes the widget, and the constructor derives the code's text once,
 * keeps it for the getter and draws it. The Close button finds its route again from the widget
 * itself, so the dialog holds no pointer to it.
 */
#include "dues/screens/UpiQrDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "billview/figures/UpiQr.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "dues/rules/PaymentAccountRules.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"

namespace {
constexpr int kUpiQrSide = 200;
}  // namespace

UpiQrDialog::UpiQrDialog(const QString &upiId, QWidget *parent)
    : QWidget(parent), m_qrText(paymentaccounts::upiQrText(upiId)) {
    setObjectName(QStringLiteral("UpiQrDialog"));
    // A QWidget subclass paints no style-sheet background without this, so the white rounded
    // ground would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#UpiQrDialog { background: white; border-radius: 16px; }"
                       "QLabel { color: #212121; background: transparent; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto *code = new QLabel(this);
    code->setObjectName(QStringLiteral("upiQrCode"));
    code->setFixedSize(kUpiQrSide, kUpiQrSide);
    const qreal ratio = devicePixelRatioF();
    // The code is drawn in device pixels and then tagged with the ratio: at 1.5 it is 300 pixels
    // wide and still covers 200 logical ones, so its modules are not stretched. With no image the
    // label stays blank but keeps its size.
    if (const std::optional<QImage> image =
            UpiQr::qrImage(m_qrText, qRound(kUpiQrSide * ratio), UpiQr::kEccMedium)) {
        QPixmap pixmap = QPixmap::fromImage(*image);
        pixmap.setDevicePixelRatio(ratio);
        code->setPixmap(pixmap);
    }
    column->addWidget(code, 0, Qt::AlignHCenter);
    auto *id = new QLabel(upiId.trimmed(), this);
    id->setObjectName(QStringLiteral("upiQrId"));
    id->setAlignment(Qt::AlignCenter);
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = id->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    id->setFont(font);
    column->addWidget(id);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("upiQrClose"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    // The dialog stays white in both themes, so the accent reads on it as it is.
    ThemePalette::followStyle(close, [] {
        return QStringLiteral(
                   "QPushButton { color: %1; border: none; font-weight: 600; padding: 8px; }")
            .arg(appPrimaryColor);
    });
    connect(close, &QPushButton::clicked, this, [this] {
        // Outside a route the click does nothing.
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    column->addWidget(close, 0, Qt::AlignRight);
}

NavRoute *UpiQrDialog::show(QWidget *context, const QString &upiId) {
    Navigator *navigator = Navigator::rootOf(context);
    if (navigator == nullptr) {
        return nullptr;
    }
    ModalOptions options;
    options.placement = ModalOptions::Placement::Centre;
    options.fullWidth = false;
    options.margin = 24;
    // The ID is captured by value, so the builder does not lean on the caller's string.
    return navigator->pushModal(QStringLiteral("UpiQrDialog"), options, [upiId](QWidget *parent) {
        return new UpiQrDialog(upiId, parent);
    });
}

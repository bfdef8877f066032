/*
 * Builds the widgets a scanner page lays over its camera picture and switches them between an idle
 * and a busy look. The two rows are layouts without a parent, so the page has to add them to a
 * layout of its own, which then owns them. The buttons are children of the controls widget and the
 * veil is a child of the screen, so Qt's parent chain deletes them and this class keeps plain
 * pointers. showTorch and showPicking only change what the constructor built.
 */
#include "home/scanner/ScannerChrome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/AppFonts.h"
#include "core/theme/MaterialIcons.h"
#include "ui/PellumoMark.h"
#include "ui/Util.h"

namespace {

// The icon is a character of the icon font, so the style sheet's text colour tints it and a later
// setText is enough to change it.
QToolButton *iconButton(const QString &icon, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFont(MaterialIcons::font(26));
    button->setText(QString(MaterialIcons::codepoint(icon)));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return button;
}

}  // namespace

QLabel *ScannerChrome::whiteText(const QString &text, int size, int weight, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(AppFonts::font(QStringLiteral("Manrope"), size, weight));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *ScannerChrome::iconLabel(const QString &name, int size, QWidget *parent) {
    auto *label = new QLabel(QString(MaterialIcons::codepoint(name)), parent);
    label->setFont(MaterialIcons::font(size));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

ScannerChrome::ScannerChrome(QWidget *screen, QWidget *controls, const QString &veilMessage)
    : m_topRow(new QHBoxLayout()),
      m_galleryRow(new QHBoxLayout()),
      m_close(iconButton(QStringLiteral("close"), QStringLiteral("scannerClose"), controls)),
      m_torch(iconButton(QStringLiteral("flash_off"), QStringLiteral("scannerTorch"), controls)),
      m_gallery(new QPushButton(controls)),
      m_veil(new QWidget(screen)) {
    m_topRow->addWidget(m_close);
    // This stretch and its twin after the brand row share the free width equally, which keeps the
    // brand between the two buttons.
    m_topRow->addStretch(1);
    m_topRow->addWidget(Util::buildBrandRow(QStringLiteral("#FFFFFF"), controls));
    m_topRow->addStretch(1);
    m_topRow->addWidget(m_torch);

    m_gallery->setObjectName(QStringLiteral("scannerGallery"));
    m_gallery->setCursor(Qt::PointingHandCursor);
    m_gallery->setMinimumSize(230, 46);
    m_gallery->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,38); border: 1px solid rgba(255,255,255,90);"
        " border-radius: 22px; }"));
    // The button has no text of its own; its content is a row of child widgets, so that the icon
    // can give way to the mark while the button is busy.
    auto *inside = new QHBoxLayout(m_gallery);
    inside->setContentsMargins(16, 6, 16, 6);
    inside->addStretch(1);
    m_galleryIcon = iconLabel(QStringLiteral("image"), 20, m_gallery);
    inside->addWidget(m_galleryIcon);
    // Takes turns with the icon: a hidden widget takes no room in the layout, so the text follows
    // whichever of the two is shown.
    m_galleryMark = new QWidget(m_gallery);
    m_galleryMark->setStyleSheet(QStringLiteral("background: white; border-radius: 6px;"));
    auto *markBox = new QHBoxLayout(m_galleryMark);
    markBox->setContentsMargins(2, 2, 2, 2);
    markBox->addWidget(new PellumoMark(18, m_galleryMark));
    inside->addWidget(m_galleryMark);
    inside->addSpacing(8);
    m_galleryText = whiteText(QString(), 14, 600, m_gallery);
    m_galleryText->setObjectName(QStringLiteral("scannerGalleryText"));
    inside->addWidget(m_galleryText);
    inside->addStretch(1);
    m_galleryRow->addStretch(1);
    m_galleryRow->addWidget(m_gallery);
    m_galleryRow->addStretch(1);

    m_veil->setObjectName(QStringLiteral("scannerPickingVeil"));
    m_veil->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the dark background on the veil itself; a bare rule would also apply
    // to its child widgets.
    m_veil->setStyleSheet(QStringLiteral("#scannerPickingVeil { background: rgba(0,0,0,140); }"));
    auto *column = new QVBoxLayout(m_veil);
    column->addStretch(1);
    auto *markRow = new QHBoxLayout();
    markRow->addStretch(1);
    markRow->addWidget(new PellumoMark(72, m_veil));
    markRow->addStretch(1);
    column->addLayout(markRow);
    column->addSpacing(16);
    column->addWidget(whiteText(veilMessage, 15, 600, m_veil));
    column->addStretch(1);
    // Sets the idle look. It must come after all the widgets are built, as it touches the gallery
    // parts and the veil, and it gives the gallery label its first text.
    showPicking(false);
}

void ScannerChrome::showTorch(bool supported, bool on) {
    // The icon is updated even while the button is hidden, so it is right whenever the button
    // appears.
    m_torch->setVisible(supported);
    m_torch->setText(QString(
        MaterialIcons::codepoint(on ? QStringLiteral("flash_on") : QStringLiteral("flash_off"))));
}

void ScannerChrome::showPicking(bool picking) {
    // A disabled button sends no clicks, so a second pick cannot be started from it while one is
    // running.
    m_gallery->setEnabled(!picking);
    m_galleryIcon->setVisible(!picking);
    m_galleryMark->setVisible(picking);
    m_galleryText->setText(picking ? QStringLiteral("Scanning image...")
                                   : QStringLiteral("Upload from Gallery"));
    m_veil->setVisible(picking);
    // ScannerFrame::wire raises the controls above their siblings, so the veil has to be raised
    // each time it is shown. On top, it also takes the clicks meant for the controls beneath it.
    if (picking) {
        m_veil->raise();
    }
}

/*
 * Lays equal, clickable tabs in a row and paints their labels and the underline itself, on the
 * bar. A tap only emits tapped with the tab's index; the selection moves when the owner answers
 * with setCurrent.
 */
#include "settings/CustomTabBar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "components/TapArea.h"
#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"

CustomTabBar::CustomTabBar(const QStringList &labels, QWidget *parent)
    : QWidget(parent), m_labels(labels) {
    setObjectName(QStringLiteral("CustomTabBar"));
    setFixedHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        // The index is captured by value, so each tab reports its own position.
        auto *tab = new TapArea([this, i] { Q_EMIT tapped(i); }, this);
        tab->setObjectName(QStringLiteral("CustomTab%1").arg(i));
        tab->setAccessibleName(labels.at(i));
        row->addWidget(tab, 1);
        m_tabs << tab;
    }
}

QWidget *CustomTabBar::tab(int index) const {
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index) : nullptr;
}

void CustomTabBar::setCurrent(int index) {
    // An index with no tab is taken as it is and leaves no label selected.
    if (index != m_current) {
        m_current = index;
        update();
    }
}

void CustomTabBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(AppFonts::font(QStringLiteral("Manrope"), 16, 600));
    const QColor primary = HexColor(appPrimaryColor);
    for (int i = 0; i < m_tabs.size(); ++i) {
        const QRect box = m_tabs.at(i)->geometry();
        const bool selected = i == m_current;
        p.setPen(selected ? primary : HexColor(QStringLiteral("#858597")));
        // The bottom 3 pixels are left out, so the label is centred in 41 of the 44 pixels, above
        // the underline.
        p.drawText(box.adjusted(0, 0, 0, -3), Qt::AlignCenter, m_labels.at(i));
        if (selected) {
            p.fillRect(QRect(box.left(), height() - 3, box.width(), 3), primary);
        }
    }
}

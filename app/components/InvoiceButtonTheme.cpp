/*
 * Lays out a caption over a title on the left and one trailing widget on the right. The click
 * callback serves two routes, the form's primary action and the default arrow button, so both run
 * the same code. Colours are given at construction and again through follow callbacks that read
 * the palette flag anew.
 */
#include "components/InvoiceButtonTheme.h"
#include "components/PrimaryAction.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/RoundedConatiner.h"
#include "components/Semibold.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"

InvoiceButtonTheme::InvoiceButtonTheme(const QString &text, const QString &title, Params params,
                                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("InvoiceButtonTheme"));
    // The footer row is its form's primary action: Enter in a field of the form runs it.
    if (params.onclick) {
        // This happens whether or not a trailing widget is given. With a custom one, onclick is
        // still the primary action, but it is not attached to that widget, which has to bring its
        // own click handling.
        PrimaryAction::mark(this, params.onclick);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    auto *left = new QVBoxLayout();
    left->setSpacing(0);
    const QString caption = appIsDark                ? QStringLiteral("#FFFFFF")
                            : params.color.isEmpty() ? QStringLiteral("#676767")
                                                     : params.color;
    auto *captionText =
        new Regular(text, params.textsize,
                    {.color = caption, .fontWeight = params.fontWeight, .start = true}, this);
    // The callback keeps its own copy of the caller's colour and repeats the choice made above:
    // white in the dark palette, else the given colour, else the grey. A change to one of the two
    // must be made in the other.
    captionText->followThemeColor([colour = params.color] {
        return HexColor(appIsDark          ? QStringLiteral("#FFFFFF")
                        : colour.isEmpty() ? QStringLiteral("#676767")
                                           : colour);
    });
    left->addWidget(captionText);
    auto *titleText =
        new Semibold(title, 14, appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000"),
                     {.start = true}, this);
    titleText->followThemeColor([] { return appIsDark ? QColor(Qt::white) : QColor(Qt::black); });
    left->addWidget(titleText);
    row->addLayout(left);
    // The stretch takes up the spare width and so holds the trailing widget at the right edge.
    row->addStretch(1);

    if (params.trailing != nullptr) {
        m_trailing = params.trailing;
    } else {
        auto *arrow = new MaterialIcon(QStringLiteral("arrow_forward_ios_rounded"), 30, Qt::white);
        m_trailing =
            (new RoundedConatiner(
                 50, {.child = arrow, .color = appPrimaryColor, .onclick = params.onclick}))
                ->followAccent();
        m_trailing->setObjectName(QStringLiteral("InvoiceButtonThemeArrow"));
        static_cast<RoundedConatiner *>(m_trailing)->layout()->setAlignment(arrow, Qt::AlignCenter);
    }
    m_trailing->setParent(this);
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
}

/*
 * Assembles the shared skeleton of a bill editor, a header bar above a scroll area, and returns
 * pointers to the parts callers fill in. Qt's parent chain owns the widgets, so the pointers hold
 * only while the editor lives.
 */
#include "billing/BillEditorFrame.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"

BillEditorFrame makeBillEditorFrame(QWidget *editor, const BillEditorFrameNames &names) {
    BillEditorFrame frame;
    // This installs the layout on the editor, which must not have one already, since Qt refuses a
    // second.
    frame.root = new QVBoxLayout(editor);
    frame.root->setContentsMargins(0, 0, 0, 0);
    frame.root->setSpacing(0);

    // Created without a parent; it is handed to the header through its actions below.
    frame.dateButton = new QPushButton;
    frame.dateButton->setObjectName(names.dateButton);
    frame.dateButton->setFlat(true);
    frame.dateButton->setCursor(Qt::PointingHandCursor);
    // In the header, on the theme's ground.
    ThemePalette::followStyle(frame.dateButton, [] {
        // Built inside a function so that the ink is looked up again for each theme, not frozen at
        // creation.
        return QStringLiteral(
                   "QPushButton{border:1px solid #C9C9D6;border-radius:8px;padding:4px 10px;"
                   "font-size:14px;background:transparent;color:%1}")
            .arg(ThemePalette::ink().name());
    });
    CustomAppBarParams header;
    header.title = names.title;
    header.title_center = false;
    header.actions = {frame.dateButton};
    auto *bar = new CustomAppBar(new CustomBackButton(), std::move(header), editor);
    bar->setObjectName(names.header);
    frame.root->addWidget(bar);

    frame.scroll = new QScrollArea(editor);
    // Lets the content follow the width of the view; otherwise it would keep its own size.
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    frame.content = new QWidget(frame.scroll);
    frame.content->setObjectName(names.content);
    frame.column = new QVBoxLayout(frame.content);
    frame.column->setContentsMargins(16, 12, 16, 16);
    frame.column->setSpacing(names.spacing);
    // The column is installed before this call, because a layout added to the content after
    // setWidget may leave it invisible.
    frame.scroll->setWidget(frame.content);
    // The stretch gives the scroll all spare height, so a bar added to root later sits at the
    // bottom at its own height.
    frame.root->addWidget(frame.scroll, 1);
    // Else the scroll fills the editor with the light window colour and its texts keep
    // the light theme's ink.
    ThemePalette::followGround(editor);
    return frame;
}

// The name is worked out for the theme at the time of the call; a stored result does not change
// with the theme.
QString billEditorIndigo() {
    return ThemePalette::readable(QColor(0x3F, 0x51, 0xB5)).name();
}

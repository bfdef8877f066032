#pragma once

class QWidget;

// Where the keyboard goes when a page or a sheet opens, so that Escape, Enter and a USB
// scanner work at once without a click or Tab first: the field the page preferred (the
// search or scan field of an editor or a list), else its first editable text field that
// opens nothing as it takes the focus, else the page itself.
namespace FocusOnOpen {

// Marks field as the one its page gives the focus to when it opens.
void prefer(QWidget *field);
bool isPreferred(const QWidget *field);

// The widget the focus goes to in page, or page itself.
QWidget *target(QWidget *page);

// Gives the focus to target(page), unless the focus already lies on a widget inside page
// (on the page itself it may still move to a field). Nothing for a page not shown or not
// enabled.
void enter(QWidget *page);

// Whether the focus lies on page or inside it.
bool holdsFocus(const QWidget *page);

}  // namespace FocusOnOpen

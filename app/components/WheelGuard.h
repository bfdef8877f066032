#pragma once

// Keeps the mouse wheel from changing a form's data while the user scrolls the page: a
// closed combo box, spin box or slider inside a scroll area, without focus, passes the
// wheel to the scroll area. Once clicked (focused) it takes the wheel as usual. One
// application-wide filter; it also makes those widgets take focus by click or Tab only,
// never by the wheel.
namespace WheelGuard {

// Installs the filter on the application once; later calls do nothing.
void install();
bool installed();

}  // namespace WheelGuard

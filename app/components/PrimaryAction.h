#pragma once

#include <functional>

class QWidget;

// A form's primary action ("Send OTP", "Save", "Connect"): Enter pressed in a field of
// the form, and not taken by the field itself, runs it. The navigator asks for it; a
// form only names its action once.
namespace PrimaryAction {

// Marks action as the primary action of the form around it. run is what Enter does; by
// default a click on action (a button or a tappable box).
void mark(QWidget *action, std::function<void()> run = {});
bool isMarked(const QWidget *action);

// Runs the primary action nearest to focus: the first shown and enabled one inside the
// closest widget around focus that holds one. True when one ran.
bool activateFrom(QWidget *focus);

}  // namespace PrimaryAction

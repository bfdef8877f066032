#pragma once

// A scroll area's viewport and body fill themselves with Qt's light default, which shows
// as a pale box on a dark page or sheet. One application filter makes every scroll area
// that has not chosen its own fill (a palette or a style sheet of its own) show the ground
// of what holds it instead, in both themes.
namespace ScrollBodies {

// Installs the filter on the application once; later calls do nothing.
void install();

}  // namespace ScrollBodies

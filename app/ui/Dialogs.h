#pragma once

#include <QVariant>

#include "core/async/Completion.h"
#include "ui/LoadingHandle.h"

class NavRoute;
class QWidget;

// The blocking loading dialog around a write: the small brand mark in a box on a
// dimmed window; refuses every back request. Close it with hideLoading(handle).
LoadingHandle showLoading(QWidget *context);
// Closes exactly the dialog the handle names; a sheet opened above it stays. A
// handle already closed, or whose dialog went away, does nothing.
void hideLoading(const LoadingHandle &handle);

// child (taken over) in an adaptive sheet with all defaults, brought in with an
// elastic scale from the bottom centre. done gets the sheet's result.
NavRoute *childbottomsheet(QWidget *context, QWidget *child, Completion<QVariant> done = {});

// child (taken over) as a bottom sheet (asSheet; callers pass Responsive::isMobile)
// or a dialog at most 420 wide. Neither closes from outside: child carries its own
// close actions.
NavRoute *childPopup(QWidget *context, QWidget *child, bool asSheet,
                     Completion<QVariant> done = {});

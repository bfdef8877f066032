#pragma once

#include "core/async/Completion.h"

class QWidget;
class ShareSheetDialog;

// Shares the invitation with the user's referral code through the share sheet, over
// the upper half of the context's window. Calls `done` with true once the sheet has
// closed. Returns the open sheet, or null (answering false) when the context has left
// its window.
ShareSheetDialog *InviteShare(QWidget *context, Completion<bool> done);

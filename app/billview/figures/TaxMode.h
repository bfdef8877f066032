#pragma once

#include <QString>

// How a bill's GST is charged, decided in one place for the sale editor, its save and
// every output of a saved bill: inside one state the tax is split into CGST and SGST
// halves, across states it is charged whole as IGST. The state is the first two
// characters of a GSTIN.
namespace taxmode {

// The two-character state code of a GSTIN (trimmed, upper case); empty when the number
// is too short to have one.
QString stateCode(const QString &gstin);

// Across states when both numbers carry a state code and the codes differ. When either
// code is missing, the mode the bill was saved with stands (`gst_type` "igst"); a new
// bill passes none and is taxed inside the state.
bool isInterState(const QString &businessGstin, const QString &partyGstin,
                  const QString &savedGstType = QString());

// The save's `gst_type` for a mode.
QString gstType(bool interState);

}  // namespace taxmode

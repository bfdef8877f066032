#pragma once

#include <QtGlobal>

class QWidget;

// The screen the point of sale opens on for the business, from this device's rights: the
// new-sale host (sub-module 10), the catalogue list (8), the party list (15), else the
// dashboard as a root page. Each comes from the screen registry.
QWidget *resolvePosEntryScreen(qint64 businessId);

#pragma once

// The floor's cards share the shaped label with the other lists of cards.
#include "components/StaticLabel.h"

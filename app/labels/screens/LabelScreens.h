#pragma once

// The label settings list behind the More menu's "Label printer", and the barcode
// stickers behind the item list's sticker mode.
namespace LabelScreens {
void registerLabelScreens();
}

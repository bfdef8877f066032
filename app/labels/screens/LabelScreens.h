#pragma once

// The label settings list behind the More menu's "Label printer".
namespace LabelScreens {
void registerLabelScreens();
}

#pragma once

// Fills in what the realtime link reaches of the business state, the rights, the panel
// stack and the screens. The restaurant's reloads and the business state's notice
// dispatcher are left to their own subsystems.
void installChatLinkServices();

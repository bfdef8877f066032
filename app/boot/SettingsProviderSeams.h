#pragma once

class ProviderContainer;

// The settings provider's seams, as the start-up connects them: its screens, the current
// business that scopes its requests, and the reload of this device's rights after the
// switches were saved. Also the business state's screens.
void connectSettingsProvider(ProviderContainer &container);

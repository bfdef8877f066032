#pragma once

// Registers the units of measure, the business categories and the stock audit.
void registerCataloguePagesScreens();

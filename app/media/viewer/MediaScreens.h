#pragma once

// Registers the media screens other modules open: the picture viewer.
void registerMediaScreens();

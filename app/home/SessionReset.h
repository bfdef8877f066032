#pragma once

// Ends everything a signed-in session holds in memory: the business list with its
// fetch state and the current business, every business-scoped state (lists, stock and
// cart, parties, dues, figures, reports, exports, restaurant, label settings) with its
// replies still on the way, the rights, the home shell's root screens and
// start-up state, the panel stack and the realtime connection. Every way a session
// ends goes through it: the user's sign-out, a pushed "logout", a refused "check_login".
void resetSession();

'use strict';
// The restaurant state's endpoints: the floor's table list, the kitchen view, the menu
// labels, the table unmerge (multipart), the kitchen order and the kitchen status change.
// Kept per authorization header (tokenScripts.js); each request is recorded with its raw
// body, so tests see numbers as they were sent.
//
// Test-only endpoints below /api/test/restaurant/: script, seen and reset.

const tokenScripts = require('../tokenScripts');

// A kitchen order is answered with the next ticket number of its token.
function kotAnswer(req, res, scope) {
  scope.kotNumber = (scope.kotNumber || 0) + 1;
  res.json({ success: true, message: 'KOT sent', data: { kot_number: `KOT-${scope.kotNumber}` } });
}

// route name, method, express path, default answer
const ROUTES = [
  ['tablelist', 'get', '/api/pos/tablelist', 'restaurant/tablelist.json'],
  ['kitchen-display', 'get', '/api/pos/kot/kitchen-display', 'restaurant/kitchen_display.json'],
  ['menu_labels', 'get', '/api/menu_labels', 'restaurant/menu_labels.json'],
  ['unmerge', 'post', '/api/pos/table/unmerge', { success: true, message: 'Tables unmerged' }],
  ['kot', 'post', '/api/pos/kot', kotAnswer],
  ['kot/bulk/update', 'put', '/api/pos/kot/bulk/update', { success: true, message: 'Status updated' }],
];

module.exports = function restaurant(ctx) {
  ctx.state.restaurant = tokenScripts(ctx, 'restaurant', ROUTES, () => ({ kotNumber: 0 }));
};

'use strict';
// The catalogue endpoints of the business state: stock pages, products, units, serials,
// suggestions, image search, the stock audit and the product saves. Answers are the
// route's default body, or what a test scripted: a fixture or a JSON body given inline
// (stock pages are made by the test). Everything is kept per authorization header.
//
// Test-only endpoints below /api/test/catalogue/: script, seen and reset (tokenScripts.js).

const recordIdOnly = require('../businessKeys');
const tokenScripts = require('../tokenScripts');

const saved = { status: true, message: 'Saved' };

// route name, method, express path, default answer (a fixture path or a body)
const ROUTES = [
  ['stock_list', 'get', '/api/product/stock/list', null],
  ['product_list', 'get', '/api/bussiness/product/list', 'catalogue/product_list.json'],
  ['product_delete', 'delete', '/api/bussiness/product/delete', { status: true, msg: 'Deleted' }],
  ['unit_list', 'get', '/api/bussiness/product/unit_list', 'product_form/units.json'],
  ['unit_map', 'post', '/api/bussiness_unit_mapp/upsert', { success: true, message: 'Units saved' }],
  ['image_search', 'post', '/api/kel/search', 'product_form/image_search.json'],
  ['imei_list', 'get', '/api/product/stock/imei-list', { status: true, data: { data: [] } }],
  ['autocomplete', 'get', '/api/product/autocomplete', 'product_form/autocomplete.json'],
  ['audit_reasons', 'get', '/api/product/stock-audit/reasons', 'stock_audit/reasons.json'],
  ['audit_logs', 'get', '/api/product/stock-audit/logs', 'stock_audit/logs.json'],
  ['audit_summary', 'get', '/api/product/stock-audit/summary', 'stock_audit/summary.json'],
  ['audit_settle', 'post', '/api/product/stock-audit/settle', { success: true, message: 'Stock settled' }],
  ['add_stock', 'post', '/api/product/add-stock', saved],
  ['stock_meta', 'patch', '/api/product/stock/meta', saved],
];

module.exports = function catalogue(ctx) {
  // Stock pages are asked by business_id as shop_id: a business's record id is refused.
  const stock = ROUTES.find(([route]) => route === 'stock_list');
  stock[3] = (req, res) => {
    if (recordIdOnly(ctx.fixturesDir, (req.query || {}).shop_id)) {
      res.json({ status: false, message: 'Shop not found' });
      return;
    }
    ctx.sendFixture(res, 'stock/stock_list.json', res.statusCode);
  };
  ctx.state.catalogue = tokenScripts(ctx, 'catalogue', ROUTES);
};

'use strict';
// The business state's endpoints: the business list, dashboard figures, registration and
// categories, parties with dues, invoice settings, legal registrations, reward coins,
// label-printer settings and the staff rights save. Replies are fixtures sent byte for byte. Everything is kept per
// authorization header, so test programs that run side by side (each with its own token)
// never see each other's requests or scripts.
//
// Test-only endpoints below /api/test/business/: script, seen and reset (tokenScripts.js).

const fs = require('fs');
const path = require('path');

const recordIdOnly = require('../businessKeys');
const tokenScripts = require('../tokenScripts');

// route name, method, express path, default fixture
const ROUTES = [
  ['my_bussinesses', 'post', '/api/bussiness/my_bussinesses', 'business_state/businesses.json'],
  ['billing_analytics', 'get', '/api/bussiness/billing_analytics/:businessId', 'pos/dashboard.json'],
  ['due-list', 'post', '/api/bussiness/party/due-list', 'dues/due_party_list.json'],
  ['business_add', 'post', '/api/bussiness/business_add', 'business_state/business_added.json'],
  ['super_categories', 'post', '/api/bussiness/super_categories', 'categories/super_categories.json'],
  ['sub_child_category', 'post', '/api/bussiness/sub_child_category', null],
  ['invoice-settings', 'get', '/api/invoice-settings', null],
  ['invoice-settings/upsert', 'post', '/api/invoice-settings/upsert', 'business_state/saved.json'],
  ['license/types', 'get', '/api/license/types', 'invoice_settings/license_types.json'],
  ['licenses', 'put', '/api/license/business/:businessId/licenses', 'business_state/saved.json'],
  ['coin_history', 'get', '/api/common/get_coin_history', 'coins/coin_history.json'],
  ['label_printers', 'get', '/api/label_printers', 'label_printers/label_printers.json'],
  ['label_printers/create', 'post', '/api/label_printers', 'label_printers/label_printer.json'],
  ['label_printers/default', 'patch', '/api/label_printers/:id/default', 'business_state/label_default.json'],
  ['label_printers/one', 'get', '/api/label_printers/:id', 'label_printers/label_printer.json'],
  ['label_printers/update', 'put', '/api/label_printers/:id', 'business_state/label_saved.json'],
  ['permission/upsert', 'post', '/api/permission/upsert', 'business_state/saved.json'],
];

// super_category_id carries super-category ids from the registration form and the
// profile wizard's chips, but the ids of chosen categories from the wizard's category
// list. Both are taken: without ids every sub category of the fixture comes back, with
// ids the entries of the category tree whose super_category_id or parent
// sub_category_id is one of them. A number, a text of ids joined by "," and a list all
// count; what came is in the route's records.
function categoryIds(value) {
  const list = Array.isArray(value) ? value : String(value === undefined || value === null ? '' : value).split(',');
  return new Set(list.map((id) => String(id).trim()).filter((id) => id !== ''));
}

function subChildCategories(ctx) {
  return (req, res) => {
    const ids = categoryIds((req.body || {}).super_category_id);
    if (ids.size === 0) {
      ctx.sendFixture(res, 'categories/sub_categories.json', res.statusCode);
      return;
    }
    const tree = JSON.parse(fs.readFileSync(path.join(ctx.fixturesDir, 'categories/category_tree.json'), 'utf8'));
    const data = tree.data.filter((c) => ids.has(String(c.super_category_id)) || ids.has(String(c.sub_category_id)));
    res.json({ ...tree, data });
  };
}

module.exports = function business(ctx) {
  ROUTES.find(([route]) => route === 'sub_child_category')[3] = subChildCategories(ctx);
  // Invoice settings are kept per business_id: a business's record id is refused.
  const settings = ROUTES.find(([route]) => route === 'invoice-settings');
  settings[3] = (req, res) => {
    if (recordIdOnly(ctx.fixturesDir, (req.query || {}).bussiness_id)) {
      res.json({ success: false, message: 'Business not found' });
      return;
    }
    ctx.sendFixture(res, 'invoice_settings/invoice_settings.json', res.statusCode);
  };
  // The parties with dues are kept per business_id too.
  const dues = ROUTES.find(([route]) => route === 'due-list');
  dues[4] = (req, parts) => {
    const field = (parts || []).find((p) => p.name === 'bussiness_id');
    const key = field ? field.value : (req.body || {}).bussiness_id;
    return recordIdOnly(ctx.fixturesDir, key) ? { success: false, message: 'Business not found' } : null;
  };
  ctx.state.business = tokenScripts(ctx, 'business', ROUTES);
};

'use strict';
// Invoice settings that remember what was saved, for the invoice setup screen's round
// trips. Only requests whose token starts with "invoice-setup-" are answered here; every
// other request goes on to the fixture routes of business.js.
//
// Test-only endpoints below /api/test/invoice_setup/:
//   POST reset {token, legal?, typesDown?, failSave?}
//        starts the token over with the given legal rows; typesDown makes the licence
//        types fail (500); failSave makes every settings save refused with that message
//   GET  seen?token=T   {upserts: [body], licenses: [body]} oldest first

const recordIdOnly = require('../businessKeys');

const PREFIX = 'Bearer invoice-setup-';

function freshSettings(legal) {
  return {
    bussiness_id: 207,
    is_gst_bill: 1,
    show_shop_logo: 1,
    show_mobile_number: 2,
    show_customer_due_balance: 1,
    terms_conditions: ['Goods once sold will not be taken back.'],
    other_legal_details: legal || [],
    sign_label: 'Authorised Signatory',
    sale_prefix: 'INV-',
    sale_return_prefix: 'SR-',
    purchase_prefix: 'PUR-',
    purchase_return_prefix: 'PR-',
    sale_invoice_counter: 413,
  };
}

module.exports = function invoiceSetup(ctx) {
  const scopes = new Map(); // authorization -> {settings, typesDown, failSave, upserts, licenses}
  const scopeOf = (authorization) => {
    if (!scopes.has(authorization)) {
      scopes.set(authorization, {
        settings: freshSettings(), typesDown: false, failSave: null, upserts: [], licenses: [],
      });
    }
    return scopes.get(authorization);
  };
  const ours = (req) => (req.get('authorization') || '').startsWith(PREFIX);

  // Settings are kept per business_id; a business's record id finds none.
  const wrongKey = (value, res) => {
    if (!recordIdOnly(ctx.fixturesDir, value)) return false;
    res.json({ success: false, message: 'Business not found' });
    return true;
  };

  ctx.app.get('/api/invoice-settings', (req, res, next) => {
    if (!ours(req)) return next();
    if (wrongKey((req.query || {}).bussiness_id, res)) return;
    res.json({ success: true, data: scopeOf(req.get('authorization')).settings });
  });

  ctx.app.post('/api/invoice-settings/upsert', (req, res, next) => {
    if (!ours(req)) return next();
    const scope = scopeOf(req.get('authorization'));
    const body = req.body || {};
    scope.upserts.push(body);
    if (wrongKey(body.bussiness_id, res)) return;
    if (scope.failSave) {
      res.json({ success: false, message: scope.failSave });
      return;
    }
    const flag = (v) => (v === '1' ? 1 : 2);
    Object.assign(scope.settings, {
      show_shop_logo: flag(body.show_shop_logo),
      show_mobile_number: flag(body.show_mobile_number),
      show_customer_due_balance: flag(body.show_customer_due_balance),
      sign_label: body.sign_label,
      sale_prefix: body.sale_prefix,
      sale_invoice_counter: Number(body.sale_counter),
      sale_return_prefix: body.sale_return_prefix,
      purchase_prefix: body.purchase_prefix,
      purchase_return_prefix: body.purchase_return_prefix,
      terms_conditions: Array.isArray(body.terms_conditions) ? body.terms_conditions : [],
    });
    res.json({ success: true, message: 'Saved' });
  });

  ctx.app.get('/api/license/types', (req, res, next) => {
    if (!ours(req)) return next();
    if (scopeOf(req.get('authorization')).typesDown) {
      res.status(500).json({ success: false, message: 'Types are down' });
      return;
    }
    ctx.sendFixture(res, 'invoice_settings/license_types.json');
  });

  ctx.app.put('/api/license/business/:businessId/licenses', (req, res, next) => {
    if (!ours(req)) return next();
    const scope = scopeOf(req.get('authorization'));
    const licenses = (req.body || {}).licenses || [];
    scope.licenses.push(req.body || {});
    // Stored the way the server keeps them: the type's id as the label.
    scope.settings.other_legal_details = licenses.map((l) => ({
      id: l.license_type_id, label: String(l.license_type_id), value: l.license_number,
    }));
    res.json({ success: true, message: 'Saved' });
  });

  ctx.app.post('/api/test/invoice_setup/reset', (req, res) => {
    const { token, legal, typesDown, failSave } = req.body || {};
    if (typeof token !== 'string') {
      res.status(400).json({ status: false, message: 'token required' });
      return;
    }
    scopes.set(`Bearer ${token}`, {
      settings: freshSettings(legal), typesDown: !!typesDown,
      failSave: typeof failSave === 'string' ? failSave : null, upserts: [], licenses: [],
    });
    res.json({ status: true });
  });

  ctx.app.get('/api/test/invoice_setup/seen', (req, res) => {
    const scope = scopeOf(`Bearer ${req.query.token}`);
    res.json({ status: true, upserts: scope.upserts, licenses: scope.licenses });
  });
};

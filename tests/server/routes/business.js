'use strict';
// The business state's endpoints: the business list, dashboard figures, registration and
// categories, parties with dues, invoice settings, legal registrations, reward coins,
// label-printer settings and the staff rights save. Replies are fixtures sent byte for byte. Everything is kept per
// authorization header, so test programs that run side by side (each with its own token)
// never see each other's requests or scripts.
//
// Test-only endpoints below /api/test/business/:
//   POST script {token, route, fixture?, status?, kind?, delay?, times?}
//        queues a scripted answer for the token's requests of route: the fixture (the
//        route's default when none) with the status (200) after delay ms; kind "empty"
//        sends no body. With times (default 1) it answers that many requests, then the
//        next script in the queue (or the default) takes over; times 0 keeps it.
//   GET  seen?token=T&route=R   {requests: [{method, params, query, body, parts}]}
//        oldest first; parts are the multipart fields {name, filename, value}
//   POST reset {token}          forgets the token's scripts and records

const { readRaw, parseMultipart } = require('../multipart');

// route name, method, express path, default fixture
const ROUTES = [
  ['my_bussinesses', 'post', '/api/bussiness/my_bussinesses', 'business_state/businesses.json'],
  ['billing_analytics', 'get', '/api/bussiness/billing_analytics/:businessId', 'pos/dashboard.json'],
  ['due-list', 'post', '/api/bussiness/party/due-list', 'dues/due_party_list.json'],
  ['business_add', 'post', '/api/bussiness/business_add', 'business_state/business_added.json'],
  ['super_categories', 'post', '/api/bussiness/super_categories', 'categories/super_categories.json'],
  ['sub_child_category', 'post', '/api/bussiness/sub_child_category', 'categories/sub_categories.json'],
  ['invoice-settings', 'get', '/api/invoice-settings', 'invoice_settings/invoice_settings.json'],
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

module.exports = function business(ctx) {
  const scopes = new Map(); // authorization -> {scripts: Map(route -> [script]), seen: Map(route -> [])}
  ctx.state.business = scopes;
  const scopeOf = (authorization) => {
    const key = authorization || '';
    if (!scopes.has(key)) scopes.set(key, { scripts: new Map(), seen: new Map() });
    return scopes.get(key);
  };
  const known = new Set(ROUTES.map(([route]) => route));

  for (const [route, method, expressPath, fixture] of ROUTES) {
    ctx.app[method](expressPath, async (req, res) => {
      const scope = scopeOf(req.get('authorization'));
      const raw = await readRaw(req);
      const multipart = parseMultipart(req.headers['content-type'], raw);
      if (!scope.seen.has(route)) scope.seen.set(route, []);
      scope.seen.get(route).push({
        method: req.method,
        params: req.params,
        query: req.query,
        body: multipart ? null : (req.body === undefined ? null : req.body),
        parts: multipart
          ? multipart.parts.map((p) => ({ name: p.name, filename: p.filename, value: p.filename ? null : p.value, size: p.size }))
          : null,
      });

      const queue = scope.scripts.get(route) || [];
      const script = queue.length ? queue[0] : null;
      if (script && script.times !== 0) {
        script.times -= 1;
        if (script.times <= 0) queue.shift();
      }
      const answer = () => {
        const status = script ? script.status : 200;
        if (script && script.kind === 'empty') {
          res.status(status).end();
          return;
        }
        ctx.sendFixture(res, script && script.fixture ? script.fixture : fixture, status);
      };
      if (script && script.delay > 0) setTimeout(answer, script.delay);
      else answer();
    });
  }

  ctx.app.post('/api/test/business/script', (req, res) => {
    const { token, route, fixture, status, kind, delay, times } = req.body || {};
    if (typeof token !== 'string' || !known.has(route)) {
      res.status(400).json({ status: false, message: 'token and a known route required' });
      return;
    }
    const scope = scopeOf(`Bearer ${token}`);
    if (!scope.scripts.has(route)) scope.scripts.set(route, []);
    scope.scripts.get(route).push({
      fixture: fixture || null,
      status: Number.isInteger(status) ? status : 200,
      kind: kind === 'empty' ? 'empty' : 'json',
      delay: Number.isInteger(delay) && delay > 0 ? Math.min(delay, 10000) : 0,
      times: Number.isInteger(times) && times >= 0 ? times : 1,
    });
    res.json({ status: true });
  });

  ctx.app.get('/api/test/business/seen', (req, res) => {
    const scope = scopeOf(`Bearer ${req.query.token}`);
    res.json({ status: true, requests: scope.seen.get(String(req.query.route)) || [] });
  });

  ctx.app.post('/api/test/business/reset', (req, res) => {
    const token = (req.body || {}).token;
    scopes.delete(`Bearer ${token}`);
    res.json({ status: true });
  });
};

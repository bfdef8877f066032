'use strict';
// The catalogue endpoints of the business state: stock pages, products, units, serials,
// suggestions, image search, the stock audit and the product saves. Answers are the
// route's default body, or what a test scripted: a fixture or a JSON body given inline
// (stock pages are made by the test). Everything is kept per authorization header.
//
// Test-only endpoints below /api/test/catalogue/:
//   POST script {token, route, body?, fixture?, status?, kind?, delay?, times?}
//        queues an answer for the token's requests of route; kind "empty" sends no
//        body. times (default 1) answers that many requests; 0 keeps it until reset.
//   GET  seen?token=T&route=R   {requests: [{method, url, query, body, parts}]}, oldest first;
//        parts are the multipart fields {name, filename, value, size}
//   POST reset {token}

const { readRaw, parseMultipart } = require('../multipart');

const saved = { status: true, message: 'Saved' };

// route name, method, express path, default answer (a fixture path or a body)
const ROUTES = [
  ['stock_list', 'get', '/api/product/stock/list', 'stock/stock_list.json'],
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
  const scopes = new Map(); // authorization -> {scripts: Map(route -> [script]), seen: Map(route -> [])}
  ctx.state.catalogue = scopes;
  const scopeOf = (authorization) => {
    const key = authorization || '';
    if (!scopes.has(key)) scopes.set(key, { scripts: new Map(), seen: new Map() });
    return scopes.get(key);
  };
  const known = new Set(ROUTES.map(([route]) => route));

  for (const [route, method, expressPath, fallback] of ROUTES) {
    ctx.app[method](expressPath, async (req, res) => {
      const scope = scopeOf(req.get('authorization'));
      const raw = await readRaw(req);
      const multipart = parseMultipart(req.headers['content-type'], raw);
      if (!scope.seen.has(route)) scope.seen.set(route, []);
      scope.seen.get(route).push({
        method: req.method,
        url: req.originalUrl,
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
        if (script && script.body !== null) {
          res.status(status).json(script.body);
          return;
        }
        const chosen = script && script.fixture ? script.fixture : fallback;
        if (typeof chosen === 'string') ctx.sendFixture(res, chosen, status);
        else res.status(status).json(chosen);
      };
      if (script && script.delay > 0) setTimeout(answer, script.delay);
      else answer();
    });
  }

  ctx.app.post('/api/test/catalogue/script', (req, res) => {
    const { token, route, body, fixture, status, kind, delay, times } = req.body || {};
    if (typeof token !== 'string' || !known.has(route)) {
      res.status(400).json({ status: false, message: 'token and a known route required' });
      return;
    }
    const scope = scopeOf(`Bearer ${token}`);
    if (!scope.scripts.has(route)) scope.scripts.set(route, []);
    scope.scripts.get(route).push({
      body: body === undefined ? null : body,
      fixture: fixture || null,
      status: Number.isInteger(status) ? status : 200,
      kind: kind === 'empty' ? 'empty' : 'json',
      delay: Number.isInteger(delay) && delay > 0 ? Math.min(delay, 10000) : 0,
      times: Number.isInteger(times) && times >= 0 ? times : 1,
    });
    res.json({ status: true });
  });

  ctx.app.get('/api/test/catalogue/seen', (req, res) => {
    const scope = scopeOf(`Bearer ${req.query.token}`);
    res.json({ status: true, requests: scope.seen.get(String(req.query.route)) || [] });
  });

  ctx.app.post('/api/test/catalogue/reset', (req, res) => {
    const token = (req.body || {}).token;
    scopes.delete(`Bearer ${token}`);
    res.json({ status: true });
  });
};

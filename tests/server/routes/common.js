'use strict';
// The app-wide settings endpoints: point-of-sale switches, payment accounts, support
// topics and tickets, server health. Every reply is a fixture from
// tests/fixtures/common/, sent byte for byte. What arrived is recorded per scope, so
// tests that run side by side against one server do not see each other's requests.
// The scope is the business id the request carries ("" for the routes without one).
//
// Test-only endpoints below /api/test/common/:
//   POST script {scope, route, fixture?, status?, kind?, times?}
//        answers the next `times` requests (default: until reset) of `route` in `scope`
//        with the fixture and status (200) given; kind "empty" sends no body at all,
//        "text" the fixture's bytes as text/plain.
//   GET  seen?scope=S&route=R   {requests: [{method, query, body, raw}]}, oldest first
//   POST reset {scope}          forgets the scope's scripts and records

const fs = require('fs');
const path = require('path');

const DEFAULTS = {
  pos_settings: 'common/pos_settings.json',
  'pos_settings/bulk': 'common/pos_settings_bulk.json',
  'payment/methods/list': 'common/payment_methods.json',
  'payment/bank/list': 'common/bank_list.json',
  'payment/bank/upsert': 'common/bank_upsert.json',
  'payment/bank/set-default': 'common/bank_set_default.json',
  'support/topics': 'common/support_topics.json',
  'support/ticket': 'common/support_ticket.json',
  'server/health': 'common/server_health.json',
};

const ROUTES = [
  ['get', 'pos_settings', (req) => req.query.business_id],
  ['put', 'pos_settings/bulk', (req) => req.body && req.body.business_id],
  ['get', 'payment/methods/list', (req) => req.query.bussiness_id],
  ['get', 'payment/bank/list', (req) => req.query.bussiness_id],
  ['post', 'payment/bank/upsert', (req) => req.body && req.body.bussiness_id],
  ['put', 'payment/bank/set-default', (req) => req.body && req.body.bussiness_id],
  ['get', 'support/topics', () => ''],
  ['post', 'support/ticket', (req) => req.body && req.body.business_id],
  ['get', 'server/health', () => ''],
];

module.exports = function common(ctx) {
  const scopes = new Map(); // scope -> {scripts: Map(route -> script), seen: Map(route -> [])}
  ctx.state.common = scopes;

  const scopeOf = (value) => {
    const key = value === undefined || value === null ? '' : String(value);
    if (!scopes.has(key)) scopes.set(key, { scripts: new Map(), seen: new Map() });
    return scopes.get(key);
  };

  for (const [method, route, scopeKey] of ROUTES) {
    ctx.app[method](`/api/${route}`, (req, res) => {
      const scope = scopeOf(scopeKey(req));
      if (!scope.seen.has(route)) scope.seen.set(route, []);
      scope.seen.get(route).push({
        method: req.method,
        query: req.query,
        body: req.body === undefined ? null : req.body,
        raw: req.rawBody ? req.rawBody.toString('utf8') : '',
      });

      const script = scope.scripts.get(route);
      if (script && script.times !== null) {
        script.times -= 1;
        if (script.times <= 0) scope.scripts.delete(route);
      }
      const status = script ? script.status : 200;
      const kind = script ? script.kind : 'json';
      if (kind === 'empty') {
        res.status(status).end();
        return;
      }
      const fixture = script && script.fixture ? script.fixture : DEFAULTS[route];
      if (kind === 'text') {
        const file = path.resolve(ctx.fixturesDir, fixture);
        if (!file.startsWith(ctx.fixturesDir + path.sep)) {
          res.status(400).json({ status: false, message: 'Bad fixture path' });
          return;
        }
        fs.readFile(file, (err, bytes) => {
          if (err) res.status(404).json({ status: false, message: `No fixture ${fixture}` });
          else res.status(status).type('text/plain').send(bytes);
        });
        return;
      }
      ctx.sendFixture(res, fixture, status);
    });
  }

  ctx.app.post('/api/test/common/script', (req, res) => {
    const { scope, route, fixture, status, kind, times } = req.body || {};
    if (!Object.prototype.hasOwnProperty.call(DEFAULTS, route)) {
      res.status(400).json({ status: false, message: `Unknown route ${route}` });
      return;
    }
    scopeOf(scope).scripts.set(route, {
      fixture: fixture || null,
      status: Number.isInteger(status) ? status : 200,
      kind: kind === 'empty' || kind === 'text' ? kind : 'json',
      times: Number.isInteger(times) && times > 0 ? times : null,
    });
    res.json({ status: true });
  });

  ctx.app.get('/api/test/common/seen', (req, res) => {
    const scope = scopeOf(req.query.scope);
    res.json({ status: true, requests: scope.seen.get(String(req.query.route)) || [] });
  });

  ctx.app.post('/api/test/common/reset', (req, res) => {
    scopes.delete(String((req.body || {}).scope === undefined ? '' : req.body.scope));
    res.json({ status: true });
  });
};

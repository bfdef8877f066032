'use strict';
// The app-wide settings endpoints: point-of-sale switches, payment accounts, support
// topics and tickets, server health. Every reply is a fixture from
// tests/fixtures/common/, sent byte for byte. What arrived is recorded per scope, so
// tests that run side by side against one server do not see each other's requests.
// The scope is the business id the request carries ("" for the routes without one);
// for server/health it is the request's token. Scripts and account stores set with a
// sign-in token (the test endpoints' own bearer token) answer only that token's requests
// of the scope, so two tests scripting one business side by side do not answer each
// other; without a token they answer every request of the scope. server/health answers only the tokens of
// the administrator's sign-ins (auth.js) and refuses every other with 403 {status: false,
// message}, before any script; the refusal is recorded.
//
// Test-only endpoints below /api/test/common/:
//   POST script {scope, route, fixture?, status?, kind?, times?, delay?}
//        answers the next `times` requests (default: until reset) of `route` in `scope`
//        with the fixture and status (200) given, `delay` ms after they arrived; kind
//        "empty" sends no body at all, "text" the fixture's bytes as text/plain.
//   GET  seen?scope=S&route=R   {requests: [{method, query, body, raw}]}, oldest first
//   POST reset {scope}          forgets the scope's scripts and records; signed in, only
//                               the records of that sign-in's requests
//   POST accounts {scope, accounts, delays?}
//        keeps the scope's payment accounts in a store seeded with `accounts` (may be
//        empty): payment/bank/upsert and set-default change it, payment/bank/list and
//        payment/methods/list answer from it, each after delays[route] ms if given. A
//        script still wins over the store; reset turns the store off.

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

function tokenOf(req) {
  const authorization = req.get('authorization') || '';
  return authorization.startsWith('Bearer ') ? authorization.slice(7) : '';
}

const ROUTES = [
  ['get', 'pos_settings', (req) => req.query.business_id],
  ['put', 'pos_settings/bulk', (req) => req.body && req.body.business_id],
  ['get', 'payment/methods/list', (req) => req.query.bussiness_id],
  ['get', 'payment/bank/list', (req) => req.query.bussiness_id],
  ['post', 'payment/bank/upsert', (req) => req.body && req.body.bussiness_id],
  ['put', 'payment/bank/set-default', (req) => req.body && req.body.bussiness_id],
  ['get', 'support/topics', () => ''],
  ['post', 'support/ticket', (req) => req.body && req.body.business_id],
  ['get', 'server/health', (req) => tokenOf(req)],
];

// --- The account store of a scope: records as the server lists them.

const KIND_OF_TYPE = { CASH: 1, UPI: 2, CARD: 3, BANK: 4 };

function newAccountStore(seed, delays) {
  const records = JSON.parse(JSON.stringify(seed));
  const highest = (key) => records.reduce((top, r) => Math.max(top, Number(r[key]) || 0), 0);
  return {
    records,
    nextId: Math.max(highest('id'), 900) + 1,
    nextGroup: highest('group_id') + 1,
    delays: delays && typeof delays === 'object' ? delays : {},
  };
}

function accountList(records, message) {
  const counts = { BANK: 0, UPI: 0, CASH: 0, CARD: 0 };
  for (const r of records) {
    const type = String(r.type || '').toUpperCase();
    if (Object.prototype.hasOwnProperty.call(counts, type)) counts[type] += 1;
  }
  return { status: true, message, total: records.length, counts, data: records };
}

const text = (value) => (value === undefined || value === null ? '' : String(value));

function applyBankFields(record, body) {
  record.name = text(body.name);
  record.bank_name = text(body.bank_name);
  record.account_holder = text(body.account_holder);
  record.account_no = text(body.account_no);
  record.ifsc = text(body.ifsc);
  record.branch = text(body.branch);
  record.account_type = text(body.account_type) === '2' ? '2' : '1';
  record.account_type_label = record.account_type === '2' ? 'Current' : 'Savings';
  record.upi_id = text(body.upi_id);
  record.provider_name = text(body.provider_name);
}

function applyUpiFields(record, body) {
  record.name = text(body.provider_name) || text(body.upi_id);
  record.upi_id = text(body.upi_id);
  record.provider_name = text(body.provider_name);
  record.account_holder = text(body.account_holder);
}

const accountRoutes = {
  'payment/methods/list': (store, _req, res) => {
    res.json(accountList(store.records, 'Payment methods'));
  },
  'payment/bank/list': (store, _req, res) => {
    const saved = store.records.filter((r) => ['BANK', 'UPI'].includes(String(r.type || '').toUpperCase()));
    res.json(accountList(saved, 'Bank accounts'));
  },
  'payment/bank/upsert': (store, req, res) => {
    const body = req.body || {};
    const business = Number(body.bussiness_id);
    // A UPI ID saved without a bank's name or number is a UPI account alone, with no bank
    // record beside it.
    const bankGiven = text(body.bank_name).trim() !== '' || text(body.account_no).trim() !== '';
    if ((body.id === undefined || body.id === null) && !bankGiven && text(body.upi_id).trim()) {
      const upi = { id: store.nextId, payment_method_id: 2, type: 'UPI', group_id: store.nextGroup, bussiness_id: business,
        is_default: false };
      store.nextId += 1;
      store.nextGroup += 1;
      applyUpiFields(upi, body);
      store.records.push(upi);
      res.json({ status: true, message: 'UPI ID saved', data: upi });
      return;
    }
    if (body.id === undefined || body.id === null) {
      const group = store.nextGroup;
      store.nextGroup += 1;
      const bank = { id: store.nextId, payment_method_id: 4, type: 'BANK', group_id: group, bussiness_id: business, is_default: false };
      store.nextId += 1;
      applyBankFields(bank, body);
      store.records.push(bank);
      if (text(body.upi_id)) {
        const upi = { id: store.nextId, payment_method_id: 2, type: 'UPI', group_id: group, bussiness_id: business, is_default: false };
        store.nextId += 1;
        applyUpiFields(upi, body);
        store.records.push(upi);
      }
      res.json({ status: true, message: 'Bank account saved', data: bank });
      return;
    }
    const edited = store.records.find((r) => Number(r.id) === Number(body.id));
    if (!edited) {
      res.json({ status: false, message: 'Account not found' });
      return;
    }
    const members = store.records.filter((r) => edited.group_id !== null && edited.group_id !== undefined && r.group_id === edited.group_id);
    for (const record of members.length ? members : [edited]) {
      if (String(record.type || '').toUpperCase() === 'BANK') applyBankFields(record, body);
      else applyUpiFields(record, body);
    }
    // Bank details given to a UPI ID kept alone join its group as its bank account.
    const isBank = (r) => String(r.type || '').toUpperCase() === 'BANK';
    if (bankGiven && !(members.length ? members : [edited]).some(isBank)) {
      const bank = { id: store.nextId, payment_method_id: 4, type: 'BANK', group_id: edited.group_id, bussiness_id: edited.bussiness_id,
        is_default: false };
      store.nextId += 1;
      applyBankFields(bank, body);
      store.records.push(bank);
    }
    res.json({ status: true, message: 'Bank account updated', data: edited });
  },
  'payment/bank/set-default': (store, req, res) => {
    const body = req.body || {};
    const chosen = store.records.find((r) => Number(r.id) === Number(body.id));
    if (!chosen) {
      res.json({ status: false, message: 'Account not found' });
      return;
    }
    const kind = (r) => Number(r.payment_method_id) || KIND_OF_TYPE[String(r.type || '').toUpperCase()];
    for (const record of store.records) {
      if (kind(record) === kind(chosen)) record.is_default = record === chosen;
    }
    res.json({ status: true, message: 'Default account updated' });
  },
};

const ADMIN_ONLY = new Set(['server/health']);

module.exports = function common(ctx) {
  const isAdministrator = (req) =>
    typeof ctx.state.isAdministrator === 'function' && ctx.state.isAdministrator(tokenOf(req));
  const scopes = new Map(); // scope -> {scripts: Map(route -> script), seen: Map(route -> [])}
  ctx.state.common = scopes;

  const keyOf = (value) => (value === undefined || value === null ? '' : String(value));
  const scopeOf = (value) => {
    const key = keyOf(value);
    if (!scopes.has(key)) scopes.set(key, { scripts: new Map(), seen: new Map() });
    return scopes.get(key);
  };
  // One sign-in's own scripts and account store within a scope.
  const tokenScopes = new Map(); // token \n scope -> {scripts, accounts}
  const ownKey = (token, value) => `${token}\n${keyOf(value)}`;
  const ownScopeOf = (token, value) => {
    const key = ownKey(token, value);
    if (!tokenScopes.has(key)) tokenScopes.set(key, { scripts: new Map() });
    return tokenScopes.get(key);
  };
  // Where the test endpoints keep what a caller sets: its own scope when it is signed in.
  const settingScopeOf = (req, value) => (tokenOf(req) ? ownScopeOf(tokenOf(req), value) : scopeOf(value));

  for (const [method, route, scopeKey] of ROUTES) {
    ctx.app[method](`/api/${route}`, (req, res) => {
      const scope = scopeOf(scopeKey(req));
      if (!scope.seen.has(route)) scope.seen.set(route, []);
      scope.seen.get(route).push({
        token: tokenOf(req),
        method: req.method,
        query: req.query,
        body: req.body === undefined ? null : req.body,
        raw: req.rawBody ? req.rawBody.toString('utf8') : '',
      });

      if (ADMIN_ONLY.has(route) && !isAdministrator(req)) {
        res.status(403).json({ status: false, message: 'Only administrators may see this' });
        return;
      }
      // The sign-in's own script or store first, then the scope's.
      const own = tokenScopes.get(ownKey(tokenOf(req), scopeKey(req)));
      const scripted = own && own.scripts.has(route) ? own : scope;
      const script = scripted.scripts.get(route);
      if (script && script.times !== null) {
        script.times -= 1;
        if (script.times <= 0) scripted.scripts.delete(route);
      }
      const accounts = own && own.accounts ? own.accounts : scope.accounts;
      if (!script && accounts && accountRoutes[route]) {
        const answer = () => accountRoutes[route](accounts, req, res);
        const delay = Number(accounts.delays[route]) || 0;
        if (delay > 0) setTimeout(answer, delay);
        else answer();
        return;
      }
      // The script as it stood when the request arrived, answered after its delay.
      const answer = () => {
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
      };
      if (script && script.delay > 0) setTimeout(answer, script.delay);
      else answer();
    });
  }

  ctx.app.post('/api/test/common/script', (req, res) => {
    const { scope, route, fixture, status, kind, times, delay } = req.body || {};
    if (!Object.prototype.hasOwnProperty.call(DEFAULTS, route)) {
      res.status(400).json({ status: false, message: `Unknown route ${route}` });
      return;
    }
    settingScopeOf(req, scope).scripts.set(route, {
      fixture: fixture || null,
      status: Number.isInteger(status) ? status : 200,
      kind: kind === 'empty' || kind === 'text' ? kind : 'json',
      times: Number.isInteger(times) && times > 0 ? times : null,
      delay: Number.isInteger(delay) && delay > 0 ? delay : 0,
    });
    res.json({ status: true });
  });

  ctx.app.post('/api/test/common/accounts', (req, res) => {
    const { scope, accounts, delays } = req.body || {};
    if (!Array.isArray(accounts)) {
      res.status(400).json({ status: false, message: 'accounts must be a list' });
      return;
    }
    settingScopeOf(req, scope).accounts = newAccountStore(accounts, delays);
    res.json({ status: true });
  });

  ctx.app.get('/api/test/common/seen', (req, res) => {
    const scope = scopeOf(req.query.scope);
    const requests = (scope.seen.get(String(req.query.route)) || []).map(({ token, ...request }) => request);
    res.json({ status: true, requests });
  });

  // A signed-in caller's reset forgets what its own sign-in sent to the scope, not what
  // other tests running beside it sent there.
  ctx.app.post('/api/test/common/reset', (req, res) => {
    const scope = (req.body || {}).scope;
    const token = tokenOf(req);
    const shared = scopes.get(keyOf(scope));
    if (token && shared) {
      shared.scripts = new Map();
      delete shared.accounts;
      for (const [route, requests] of shared.seen) {
        shared.seen.set(route, requests.filter((request) => request.token !== token));
      }
    } else {
      scopes.delete(keyOf(scope));
    }
    if (token) tokenScopes.delete(ownKey(token, scope));
    res.json({ status: true });
  });
};

module.exports.newAccountStore = newAccountStore;

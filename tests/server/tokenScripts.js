'use strict';
// Routes answered per authorization header, so tests that run side by side against one
// server do not see each other. Every request is recorded; a test can queue answers.
//
// Test-only endpoints below /api/test/<name>/:
//   POST script {token, route, body?, fixture?, status?, kind?, delay?, times?}
//        queues an answer for the token's requests of route: the inline body, else the
//        fixture, else the route's default, with the status (200) after delay ms; kind
//        "empty" sends no body. times (default 1) answers that many requests; 0 keeps it
//        until reset.
//   GET  seen?token=T&route=R   {requests: [{method, url, params, query, body, raw, parts}]},
//        oldest first; raw is the body's text as sent (null for multipart); parts are the
//        multipart fields {name, filename, value, size}
//   POST reset {token}
//   POST reset {token, counted: true}   forgets only the token's answers queued for a count
//        of requests (times > 0), not those kept until reset nor the records: what one test
//        scripted and left unused, while the answers a test program set up for all its
//        tests stay

const { readRaw, parseMultipart } = require('./multipart');

// routes: [route name, method, express path, default answer, refusal?]. The default is a
// fixture path, a JSON body, or a function (req, res, scope, parts) that answers (its status
// set). refusal(req, parts), when given, names the answer to a request the real server would
// refuse whatever is scripted (a business named by the wrong key); the request is still
// recorded and no script is used up.
// newScope() gives what a scope holds besides its scripts and records.
module.exports = function tokenScripts(ctx, name, routes, newScope = () => ({})) {
  const scopes = new Map(); // authorization -> {scripts: Map(route -> [script]), seen: Map(route -> [])}
  const scopeOf = (authorization) => {
    const key = authorization || '';
    if (!scopes.has(key)) scopes.set(key, { ...newScope(), scripts: new Map(), seen: new Map() });
    return scopes.get(key);
  };
  const known = new Set(routes.map(([route]) => route));

  for (const [route, method, expressPath, fallback, refusal] of routes) {
    ctx.app[method](expressPath, async (req, res) => {
      const scope = scopeOf(req.get('authorization'));
      const raw = await readRaw(req);
      const multipart = parseMultipart(req.headers['content-type'], raw);
      const parts = multipart
        ? multipart.parts.map((p) => ({ name: p.name, filename: p.filename, value: p.filename ? null : p.value, size: p.size }))
        : null;
      if (!scope.seen.has(route)) scope.seen.set(route, []);
      scope.seen.get(route).push({
        method: req.method,
        url: req.originalUrl,
        params: req.params,
        query: req.query,
        body: multipart ? null : (req.body === undefined ? null : req.body),
        raw: multipart ? null : raw.toString('utf8'),
        parts,
      });

      const refused = typeof refusal === 'function' ? refusal(req, parts) : null;
      if (refused) {
        res.json(refused);
        return;
      }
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
        } else if (script && script.body !== null) {
          res.status(status).json(script.body);
        } else if (script && script.fixture) {
          ctx.sendFixture(res, script.fixture, status);
        } else if (typeof fallback === 'string') {
          ctx.sendFixture(res, fallback, status);
        } else if (typeof fallback === 'function') {
          res.status(status);
          fallback(req, res, scope, parts);
        } else {
          res.status(status).json(fallback);
        }
      };
      if (script && script.delay > 0) setTimeout(answer, script.delay);
      else answer();
    });
  }

  ctx.app.post(`/api/test/${name}/script`, (req, res) => {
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

  ctx.app.get(`/api/test/${name}/seen`, (req, res) => {
    const scope = scopeOf(`Bearer ${req.query.token}`);
    res.json({ status: true, requests: scope.seen.get(String(req.query.route)) || [] });
  });

  ctx.app.post(`/api/test/${name}/reset`, (req, res) => {
    const { token, counted } = req.body || {};
    const key = `Bearer ${token}`;
    if (counted === true) {
      const scope = scopes.get(key);
      for (const [route, queue] of scope ? scope.scripts : []) {
        scope.scripts.set(route, queue.filter((script) => script.times === 0));
      }
    } else {
      scopes.delete(key);
    }
    res.json({ status: true });
  });

  return scopes;
};

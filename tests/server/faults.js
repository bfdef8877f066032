'use strict';
// Fault modes per route: what a shop's Wi-Fi does to a write. A fault is set for one caller
// (its authorization header) or, with no token, for everyone (the demo, tried by hand);
// each one takes the next request of its route (times: how many, 0 until reset). Every
// write that the server applied is counted, fault or not, per caller and path.
//
// Modes:
//   drop     apply, then close the connection without a reply
//   late     apply, then answer after delay ms (default 40000: after the client gave up)
//   refuse   close the connection before the route sees the request (nothing applied)
//   status   answer `status` (500, 502, 503, 401...) with no body; applied only with
//            apply: true
// A route is a path below /api/ ("bills/save"); it also takes the paths below it
// ("bills/settle" takes "bills/settle/ORD-1"). method (default: any but GET) narrows it.
//
// Test-only endpoints below /api/test/faults:
//   POST /            {token?, route, mode, status?, apply?, delay?, times?, method?}
//   GET  applied?token=T&route=R   {count}: writes applied on R and the paths below it
//   POST reset        {token?}: that caller's faults and counts (no token: the shared faults)
//
// TANDIRO_SERVER_FAULTS sets shared faults at start, e.g. "bills/save=drop,bills/multipayment/add=late:40000"
// (mode:status or mode:delay; a shared fault from here stays until reset).

const MODES = new Set(['drop', 'late', 'refuse', 'status']);
const SHARED = '*';

const routeOf = (path) => String(path || '').replace(/^\/+/, '').replace(/\/+$/, '');
const covers = (route, path) => path === route || path.startsWith(`${route}/`);

// A reply that says the write was refused: nothing was applied.
function refusedBody(chunks) {
  try {
    const value = JSON.parse(Buffer.concat(chunks).toString('utf8'));
    return value !== null && typeof value === 'object'
      && (value.status === false || value.success === false || value.success === 0);
  } catch (_e) {
    return false;
  }
}

function faultFrom(asked) {
  const mode = String(asked.mode || '');
  if (!MODES.has(mode) || !routeOf(asked.route)) return null;
  const times = asked.times === undefined ? 1 : Number(asked.times);
  return {
    route: routeOf(asked.route),
    mode,
    status: Number(asked.status || 500),
    apply: asked.apply === true || asked.apply === 'true',
    delay: Math.max(0, Number(asked.delay === undefined ? 40000 : asked.delay)),
    times: Number.isFinite(times) ? times : 1,
    method: asked.method ? String(asked.method).toUpperCase() : null,
  };
}

// "route=mode[:status|:delay]" items, comma separated.
function parseShared(text) {
  const faults = [];
  for (const item of String(text || '').split(',')) {
    const [route, how] = item.split('=');
    if (!route || !how) continue;
    const [mode, extra] = how.trim().split(':');
    const asked = { route: route.trim(), mode, times: 0 };
    if (extra !== undefined) {
      if (mode === 'late') asked.delay = Number(extra);
      else asked.status = Number(extra);
    }
    const fault = faultFrom(asked);
    if (fault) faults.push(fault);
  }
  return faults;
}

module.exports = function faults(ctx) {
  const scopes = new Map(); // caller -> {faults: [], applied: Map(path -> n)}
  const scopeOf = (key) => {
    if (!scopes.has(key)) scopes.set(key, { faults: [], applied: new Map() });
    return scopes.get(key);
  };
  const tokenKey = (token) => (token ? `Bearer ${token}` : SHARED);
  scopeOf(SHARED).faults.push(...parseShared(process.env.TANDIRO_SERVER_FAULTS));
  ctx.state.faults = { scopeOf, tokenKey };

  const take = (scope, path, method) => {
    const list = scope.faults;
    const at = list.findIndex((f) => covers(f.route, path)
      && (f.method ? f.method === method : method !== 'GET'));
    if (at < 0) return null;
    const fault = list[at];
    if (fault.times !== 0) {
      fault.times -= 1;
      if (fault.times <= 0) list.splice(at, 1);
    }
    return fault;
  };

  ctx.app.use('/api', (req, res, next) => {
    const path = routeOf(req.path);
    if (path.startsWith('test/')) {
      next();
      return;
    }
    const caller = req.get('authorization') || '';
    const own = scopeOf(caller);
    const fault = take(own, path, req.method) || take(scopeOf(SHARED), path, req.method);
    if (fault && fault.mode === 'refuse') {
      req.socket.destroy();
      return;
    }
    if (fault && fault.mode === 'status' && !fault.apply) {
      res.status(fault.status).end();
      return;
    }
    if (req.method === 'GET' && !fault) {
      next();
      return;
    }
    const chunks = [];
    const write = res.write.bind(res);
    const end = res.end.bind(res);
    const keep = (chunk, encoding) => {
      if (chunk === undefined || chunk === null || typeof chunk === 'function') return;
      chunks.push(Buffer.isBuffer(chunk) ? chunk : Buffer.from(chunk, typeof encoding === 'string' ? encoding : 'utf8'));
    };
    res.write = (chunk, encoding, cb) => {
      keep(chunk, encoding);
      return fault ? true : write(chunk, encoding, cb);
    };
    res.end = (chunk, encoding, cb) => {
      keep(chunk, encoding);
      if (req.method !== 'GET' && res.statusCode >= 200 && res.statusCode <= 299 && !refusedBody(chunks)) {
        own.applied.set(path, (own.applied.get(path) || 0) + 1);
      }
      if (!fault) return end(chunk, encoding, cb);
      const body = Buffer.concat(chunks);
      if (fault.mode === 'drop') {
        req.socket.destroy();
      } else if (fault.mode === 'late') {
        const timer = setTimeout(() => {
          if (!req.socket.destroyed) end(body);
        }, fault.delay);
        timer.unref();
      } else {
        for (const name of ['content-type', 'content-length', 'etag']) res.removeHeader(name);
        res.status(fault.status);
        end();
      }
      return res;
    };
    next();
  });

  ctx.app.post('/api/test/faults', (req, res) => {
    const body = req.body || {};
    const fault = faultFrom(body);
    if (!fault) {
      res.status(400).json({ status: false, message: `route and a mode of ${[...MODES].join(', ')} required` });
      return;
    }
    scopeOf(tokenKey(body.token)).faults.push(fault);
    res.json({ status: true });
  });

  ctx.app.get('/api/test/faults/applied', (req, res) => {
    const route = routeOf(req.query.route);
    let count = 0;
    for (const [path, n] of scopeOf(tokenKey(req.query.token)).applied) {
      if (!route || covers(route, path)) count += n;
    }
    res.json({ status: true, count });
  });

  ctx.app.post('/api/test/faults/reset', (req, res) => {
    scopes.delete(tokenKey((req.body || {}).token));
    res.json({ status: true });
  });
};

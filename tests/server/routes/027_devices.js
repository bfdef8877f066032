'use strict';
// The devices signed in to an account, their sign-out, linking by QR code and the
// defaulter check of a party's number.
//
//   GET  /api/common/link_device ?app&deviceos   {success, message, data: [device]}: the
//        account's devices (each with a session token, as the real reply carries), those
//        of the systems named in deviceos ("all", or names joined by ",")
//   POST /api/common/link_log_out  multipart {id: "12,15"}: those devices leave the list
//   GET  /api/barvin/defaulter/market_check ?phone   {status: true, data: {phone: entry}}
//   socket "verify_qr" {qrToken, user_id}: recorded per connection token (the answer
//        comes from realtime_link.js)
//
// Everything is kept per authorization. Test-only endpoints below /api/test/devices/:
//   POST script {token, route: "link_device" | "link_log_out" | "market_check",
//        status, body?, times?}   the next `times` requests (default 1, 0: until reset)
//        answer with the status and the JSON body, or an empty body with kind "empty"
//   GET  seen?token=T   {link_device: [query], link_log_out: [parts], market_check:
//        [query], verify_qr: [payload]}
//   POST reset {token}

const { readRaw, parseMultipart } = require('../multipart');

const ROUTES = ['link_device', 'link_log_out', 'market_check'];

// Dates relative to now, so the screen shows every kind of last-active text.
function demoDevices() {
  const ago = (hours) => new Date(Date.now() - hours * 3600 * 1000).toISOString();
  const device = (id, name, os, type, hoursAgo, address) => ({
    id, user_id: 1, name, system: os === 'windows' ? 'Windows 11' : null, ip_address: '10.0.0.' + id,
    app: '2', token: `session-secret-${id}`, fcm: null, voip_token: null,
    device_info: `${name || os} device`, appversion: '1.4.0', deviceos: os, address,
    lat: null, lng: null, device_type: type, date_time: ago(hoursAgo), status: '1',
    createdAt: ago(24 * 40), updatedAt: ago(hoursAgo),
  });
  return [
    device(11, 'Server bridge', 'android', 1, 1, null),
    device(12, 'Front counter', 'windows', 2, 0.5, 'MG Road, Bengaluru'),
    device(13, 'Owner phone', 'android', '1', 2, null),
    device(14, null, 'ios', 3, 30, 'Koramangala, Bengaluru'),
    device(15, 'Kitchen tablet', 'android', 3, 24 * 3, null),
    device(16, 'Back office', 'macos', null, 24 * 9, 'HSR Layout'),
  ];
}

module.exports = function devices(ctx) {
  const { app, io } = ctx;
  const scopes = new Map(); // authorization -> {devices, scripts: Map(route -> [script]), seen}
  const linkSeen = new Map(); // connection token -> [verify_qr payload]
  ctx.state.devices = scopes;

  const scopeOf = (authorization) => {
    const key = authorization || '';
    if (!scopes.has(key)) {
      scopes.set(key, {
        devices: demoDevices(),
        scripts: new Map(),
        seen: { link_device: [], link_log_out: [], market_check: [] },
      });
    }
    return scopes.get(key);
  };
  const scripted = (scope, route, res) => {
    const queue = scope.scripts.get(route) || [];
    if (!queue.length) return false;
    const script = queue[0];
    if (script.times > 0) {
      script.times -= 1;
      if (script.times === 0) queue.shift();
    }
    if (script.kind === 'empty') res.status(script.status).end();
    else res.status(script.status).json(script.body);
    return true;
  };

  app.get('/api/common/link_device', (req, res) => {
    const scope = scopeOf(req.get('authorization'));
    scope.seen.link_device.push({ query: req.query, raw: req.originalUrl.split('?')[1] || '' });
    if (scripted(scope, 'link_device', res)) return;
    const asked = typeof req.query.deviceos === 'string' ? req.query.deviceos : '';
    const systems = asked.split(',').filter((s) => s !== '');
    const all = systems.length === 0 || systems.includes('all');
    res.json({
      success: true,
      message: 'Linked devices',
      data: scope.devices.filter((d) => all || systems.includes(d.deviceos)),
    });
  });

  app.post('/api/common/link_log_out', async (req, res) => {
    const scope = scopeOf(req.get('authorization'));
    const raw = await readRaw(req);
    const form = parseMultipart(req.headers['content-type'], raw);
    const parts = form ? form.parts.map((p) => ({ name: p.name, value: p.value })) : [];
    scope.seen.link_log_out.push(parts);
    if (scripted(scope, 'link_log_out', res)) return;
    const idPart = parts.find((p) => p.name === 'id');
    const ids = new Set((idPart ? idPart.value : '').split(',').filter((s) => s !== ''));
    const before = scope.devices.length;
    scope.devices = scope.devices.filter((d) => !ids.has(String(d.id)));
    if (scope.devices.length === before) {
      res.json({ success: false, msg: 'No such device' });
      return;
    }
    res.json({ success: true, msg: 'Device logged out' });
  });

  app.get('/api/barvin/defaulter/market_check', (req, res) => {
    const scope = scopeOf(req.get('authorization'));
    scope.seen.market_check.push({ query: req.query });
    if (scripted(scope, 'market_check', res)) return;
    const phone = typeof req.query.phone === 'string' ? req.query.phone : '';
    res.json({ status: true, data: { [phone]: { self: false, market: phone.endsWith('9') } } });
  });

  io.on('connection', (socket) => {
    const auth = socket.handshake.auth || {};
    const token = typeof auth.token === 'string' ? auth.token : '';
    socket.on('verify_qr', (payload) => {
      if (!linkSeen.has(token)) linkSeen.set(token, []);
      linkSeen.get(token).push(payload);
    });
  });

  const needToken = (req, res) => {
    const token = (req.body && req.body.token) || req.query.token;
    if (typeof token !== 'string' || token === '') {
      res.status(400).json({ status: false, message: 'token required' });
      return null;
    }
    return token;
  };

  app.post('/api/test/devices/script', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    const { route } = req.body;
    const status = Number(req.body.status) || 200;
    if (!ROUTES.includes(route)) {
      res.status(400).json({ status: false, message: 'unknown route' });
      return;
    }
    const scope = scopeOf(`Bearer ${token}`);
    if (!scope.scripts.has(route)) scope.scripts.set(route, []);
    const times = req.body.times === undefined ? 1 : Number(req.body.times);
    scope.scripts.get(route).push({
      status, times, kind: req.body.kind || 'json', body: req.body.body === undefined ? {} : req.body.body,
    });
    res.json({ status: true });
  });

  app.get('/api/test/devices/seen', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    const scope = scopeOf(`Bearer ${token}`);
    res.json({ status: true, ...scope.seen, verify_qr: linkSeen.get(token) || [] });
  });

  app.post('/api/test/devices/reset', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    scopes.delete(`Bearer ${token}`);
    linkSeen.delete(token);
    res.json({ status: true });
  });
};

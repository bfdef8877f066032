'use strict';
// The server's side of the realtime link, per connection token (socket.handshake.auth):
//
//   check_login          recorded (home.js answers it)
//   joinself             recorded, acknowledged {status: true}
//   get_referralcode     recorded, acknowledged with the token's scripted answer, else
//                        {status: false}
//   status:deleted_sync  recorded, acknowledged with the token's next scripted page, else
//                        {success: true, rows: [], hasMore: false}. A page may carry
//                        "delayMs" (answered that much later); {"endless": true} answers
//                        every request with a row, a fresh cursor and hasMore true.
//   generate_qr          recorded; answered with qr_generated {qrImage: data URL of
//                        fixtures/scanner/device_link_qr.png}, whose code is the device
//                        link "pellumo://connect?qr=5f1c2e9a-test"; the asking socket is
//                        kept as that code's desktop
//   verify_qr            from the phone {qrToken, user_id}: the code's desktop gets
//                        login_success {user: [account], session_token, device_id}, the
//                        phone verify_success {msg}; an unknown code gives qr_error
//   relay_push           from the phone {token, event, payload}: the event goes to the
//                        sockets of that token, as the server relays its pushes
//   POST /api/notification/update_fcm   recorded per authorization
//
// Test-only endpoints below /api/test/link/:
//   POST script {token, referral?, deleted?: [page, ...] | {endless: true}}
//   GET  seen?token=T  {check_login, joinself, get_referralcode, deleted_sync,
//                       generate_qr: [payload, ...], update_fcm: [body, ...]}
//   POST reset {token}

const fs = require('fs');
const path = require('path');

const QR_CODE_TOKEN = '5f1c2e9a-test';

module.exports = function realtimeLink(ctx) {
  const { app, io } = ctx;
  const picture = fs.readFileSync(path.join(ctx.fixturesDir, 'scanner', 'device_link_qr.png'));
  const qrImage = `data:image/png;base64,${picture.toString('base64')}`;
  const seen = new Map(); // token -> {event: [payload]}
  const scripts = new Map(); // token -> {referral, deleted}
  const desktops = new Map(); // code token -> socket
  const fcm = new Map(); // authorization -> [body]
  let sessions = 0;

  const tokenOf = (socket) => {
    const auth = socket.handshake.auth || {};
    return typeof auth.token === 'string' ? auth.token : '';
  };
  const socketsOf = (token) => [...io.of('/').sockets.values()].filter((s) => tokenOf(s) === token);
  const record = (token, event, payload) => {
    if (!seen.has(token)) seen.set(token, {});
    const lists = seen.get(token);
    if (!lists[event]) lists[event] = [];
    lists[event].push(payload === undefined ? null : payload);
  };
  const scriptOf = (token) => scripts.get(token) || {};

  io.on('connection', (socket) => {
    const token = tokenOf(socket);
    socket.on('check_login', (payload) => record(token, 'check_login', payload));
    socket.on('joinself', (payload, ack) => {
      record(token, 'joinself', payload);
      if (typeof ack === 'function') ack({ status: true });
    });
    socket.on('get_referralcode', (payload, ack) => {
      record(token, 'get_referralcode', payload);
      if (typeof ack === 'function') ack(scriptOf(token).referral || { status: false });
    });
    socket.on('status:deleted_sync', (payload, ack) => {
      record(token, 'deleted_sync', payload);
      if (typeof ack !== 'function') return;
      const deleted = scriptOf(token).deleted;
      if (deleted && deleted.endless) {
        const n = (seen.get(token).deleted_sync || []).length;
        ack({ success: true, rows: [{ kelms_id: `k${n}` }], nextCursor: `c${n}`, hasMore: true });
        return;
      }
      const page = Array.isArray(deleted) && deleted.length > 0
        ? deleted.shift()
        : { success: true, rows: [], hasMore: false };
      // A page that is no object is answered as it stands (hostile answers of tests).
      if (page === null || typeof page !== 'object' || Array.isArray(page)) {
        ack(page);
        return;
      }
      const { delayMs, ...reply } = page;
      if (Number(delayMs) > 0) setTimeout(() => ack(reply), Number(delayMs));
      else ack(reply);
    });
    socket.on('generate_qr', (payload) => {
      record(token, 'generate_qr', payload);
      desktops.set(QR_CODE_TOKEN, socket);
      socket.emit('qr_generated', { qrImage });
    });
    socket.on('verify_qr', (payload) => {
      const code = payload && typeof payload.qrToken === 'string' ? payload.qrToken : '';
      const desktop = desktops.get(code);
      if (!desktop || !desktop.connected) {
        socket.emit('qr_error', { msg: 'This code is no longer valid' });
        return;
      }
      desktops.delete(code);
      sessions += 1;
      const userId = payload.user_id === undefined ? '41' : String(payload.user_id);
      desktop.emit('login_success', {
        user: [{ id: userId, mobile_no: '9811100000', name: 'QR User', about: 'Linked by QR',
          profile_photo: 'uploads/user/41.png' }],
        session_token: `qr-session-${sessions}-${Date.now()}`,
        device_id: `qr-device-${sessions}`,
      });
      socket.emit('verify_success', { msg: 'Device linked' });
    });
    socket.on('relay_push', (message) => {
      if (!message || typeof message.token !== 'string') return;
      for (const target of socketsOf(message.token)) {
        target.emit(message.event, message.payload);
      }
    });
  });

  app.post('/api/notification/update_fcm', (req, res) => {
    const authorization = req.get('authorization') || '';
    if (!fcm.has(authorization)) fcm.set(authorization, []);
    fcm.get(authorization).push(req.body || {});
    res.json({ status: true });
  });

  const needToken = (req, res) => {
    const token = (req.body && req.body.token) || req.query.token;
    if (typeof token !== 'string' || token === '') {
      res.status(400).json({ status: false, message: 'token required' });
      return null;
    }
    return token;
  };

  app.post('/api/test/link/script', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    const script = { ...scriptOf(token) };
    if (req.body.referral !== undefined) script.referral = req.body.referral;
    if (req.body.deleted !== undefined) script.deleted = req.body.deleted;
    scripts.set(token, script);
    res.json({ status: true });
  });

  app.get('/api/test/link/seen', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    const lists = seen.get(token) || {};
    const all = (event) => lists[event] || [];
    res.json({
      status: true,
      check_login: all('check_login'),
      joinself: all('joinself'),
      get_referralcode: all('get_referralcode'),
      deleted_sync: all('deleted_sync'),
      generate_qr: all('generate_qr'),
      update_fcm: fcm.get(`Bearer ${token}`) || [],
    });
  });

  app.post('/api/test/link/reset', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    seen.delete(token);
    scripts.delete(token);
    fcm.delete(`Bearer ${token}`);
    res.json({ status: true });
  });
};

'use strict';
// The server's side of remote scanning as the desktop sees it, kept per token:
// "open_prodoct_scan" {user_id, business_id} is recorded and acknowledged as the token's
// mode says, "prodoct_scan_close" {request_id} is recorded. The codes themselves reach the
// desktop through /api/test/socket/emit (realtime.js) as "prodoct_scan_result".
//   POST /api/test/phonescan/mode {token, mode}  "ok" (default): {status: true,
//                                                request_id: "<token>-<n>", message}
//                                                "refuse": {status: false, message}
//                                                "hold": answered by release
//   POST /api/test/phonescan/release {token}     answers the held openings as "ok"
//   GET  /api/test/phonescan/seen?token=T        {opens: [payload], closes: [payload]}
//   POST /api/test/phonescan/reset {token}

module.exports = function phoneScanLink(ctx) {
  const { app, io } = ctx;
  const scopes = new Map();
  const scopeOf = (token) => {
    if (!scopes.has(token)) scopes.set(token, { mode: 'ok', opened: 0, opens: [], closes: [], held: [] });
    return scopes.get(token);
  };
  const tokenOf = (socket) => {
    const auth = socket.handshake.auth || {};
    return typeof auth.token === 'string' ? auth.token : '';
  };
  const accept = (token, scope, ack) => {
    scope.opened += 1;
    ack({ status: true, request_id: `${token}-${scope.opened}`, message: 'Scanner opened on the phone' });
  };

  io.on('connection', (socket) => {
    socket.on('open_prodoct_scan', (payload, ack) => {
      const token = tokenOf(socket);
      const scope = scopeOf(token);
      scope.opens.push(payload === undefined ? null : payload);
      if (typeof ack !== 'function') return;
      if (scope.mode === 'refuse') ack({ status: false, message: 'No phone is signed in' });
      else if (scope.mode === 'hold') scope.held.push(ack);
      else accept(token, scope, ack);
    });
    socket.on('prodoct_scan_close', (payload) => {
      scopeOf(tokenOf(socket)).closes.push(payload === undefined ? null : payload);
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

  app.post('/api/test/phonescan/mode', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    scopeOf(token).mode = typeof req.body.mode === 'string' ? req.body.mode : 'ok';
    res.json({ status: true });
  });

  app.post('/api/test/phonescan/release', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    const scope = scopeOf(token);
    const held = scope.held.splice(0);
    for (const ack of held) accept(token, scope, ack);
    res.json({ status: true, released: held.length });
  });

  app.get('/api/test/phonescan/seen', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    const scope = scopeOf(token);
    res.json({ status: true, opens: scope.opens, closes: scope.closes });
  });

  app.post('/api/test/phonescan/reset', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    scopes.delete(token);
    res.json({ status: true });
  });
};

'use strict';
// The home shell's session endpoints: sign-out and the realtime session check.
//
//   GET  /api/user/log_out         {success: true, message} unless scripted
//   socket "check_login" {id, product, token}: acknowledged with status false for a
//        token starting with "expired", true otherwise, or with the connection token's
//        scripted answer
//
// Test-only endpoints below /api/test/home/:
//   POST script {token, route: "log_out", status, body?}  answers the token's requests
//        with the status and body ({} when none), until reset
//   POST script {token, route: "check_login", body}  acknowledges check_login on the
//        token's connections with body, until reset
//   POST script {token, route: "check_login", unanswered: N}  leaves the token's next N
//        check_login without an answer
//   GET  seen?token=T    {log_out: n, check_login: [token, ...]}
//   POST reset {token}

module.exports = function home(ctx) {
  const { app, io } = ctx;
  const scripts = new Map(); // authorization -> {status, body}
  const logOuts = new Map(); // authorization -> count
  const checks = new Map(); // connection token -> [checked token]
  const checkAnswers = new Map(); // connection token -> scripted check_login answer
  const unanswered = new Map(); // connection token -> check_login still to leave unanswered

  app.get('/api/user/log_out', (req, res) => {
    const authorization = req.get('authorization') || '';
    logOuts.set(authorization, (logOuts.get(authorization) || 0) + 1);
    const script = scripts.get(authorization);
    if (script) {
      res.status(script.status).json(script.body);
      return;
    }
    res.json({ success: true, message: 'Logout successfully' });
  });

  io.on('connection', (socket) => {
    const auth = socket.handshake.auth || {};
    const connectedWith = typeof auth.token === 'string' ? auth.token : '';
    socket.on('check_login', (payload, ack) => {
      const token = payload && typeof payload.token === 'string' ? payload.token : '';
      if (!checks.has(connectedWith)) checks.set(connectedWith, []);
      checks.get(connectedWith).push(token);
      const silent = unanswered.get(connectedWith) || 0;
      if (silent > 0) {
        unanswered.set(connectedWith, silent - 1);
        return;
      }
      if (typeof ack === 'function' && checkAnswers.has(connectedWith)) {
        ack(checkAnswers.get(connectedWith));
      } else if (typeof ack === 'function') {
        ack({ status: !token.startsWith('expired'), need_update_fcm: false, device_id: 'd-1' });
      }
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

  app.post('/api/test/home/script', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    if (req.body.route === 'check_login' && req.body.unanswered !== undefined) {
      unanswered.set(token, Number(req.body.unanswered) || 0);
      res.json({ status: true });
      return;
    }
    if (req.body.route === 'check_login') {
      checkAnswers.set(token, req.body.body === undefined ? null : req.body.body);
      res.json({ status: true });
      return;
    }
    const status = Number(req.body.status) || 200;
    scripts.set(`Bearer ${token}`, { status, body: req.body.body || {} });
    res.json({ status: true });
  });

  app.get('/api/test/home/seen', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    res.json({
      status: true,
      log_out: logOuts.get(`Bearer ${token}`) || 0,
      check_login: checks.get(token) || [],
    });
  });

  app.post('/api/test/home/reset', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    scripts.delete(`Bearer ${token}`);
    logOuts.delete(`Bearer ${token}`);
    checks.delete(token);
    checkAnswers.delete(token);
    unanswered.delete(token);
    res.json({ status: true });
  });
};

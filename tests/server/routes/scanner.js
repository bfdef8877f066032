'use strict';
// The server's side of remote scanning as the phone sees it: every "prodoct_scan" a
// client emits is recorded per token and acknowledged as the token's mode says.
//   POST /api/test/scanner/mode {token, mode}   "ok" (default): {status: true, message: "Sent"}
//                                               "refuse": {status: false, message}
//                                               "refuse_bare": {status: false}
//                                               "drop": no acknowledgement at all
//   GET  /api/test/scanner/seen?token=T         {scans: [payload, ...]}

module.exports = function scanner(ctx) {
  const { app, io } = ctx;
  const modes = new Map();
  const scans = new Map();
  const tokenOf = (socket) => {
    const auth = socket.handshake.auth || {};
    return typeof auth.token === 'string' ? auth.token : '';
  };

  io.on('connection', (socket) => {
    socket.on('prodoct_scan', (payload, ack) => {
      const token = tokenOf(socket);
      if (!scans.has(token)) scans.set(token, []);
      scans.get(token).push(payload);
      if (typeof ack !== 'function') return;
      const mode = modes.get(token) || 'ok';
      if (mode === 'ok') ack({ status: true, message: 'Sent' });
      else if (mode === 'refuse') ack({ status: false, message: 'The desktop closed the scan' });
      else if (mode === 'refuse_bare') ack({ status: false });
    });
  });

  app.post('/api/test/scanner/mode', (req, res) => {
    const { token, mode } = req.body || {};
    if (typeof token !== 'string' || token === '') {
      res.status(400).json({ status: false, message: 'token required' });
      return;
    }
    modes.set(token, typeof mode === 'string' ? mode : 'ok');
    res.json({ status: true });
  });

  app.get('/api/test/scanner/seen', (req, res) => {
    res.json({ status: true, scans: scans.get(String(req.query.token || '')) || [] });
  });
};

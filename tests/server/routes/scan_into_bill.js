'use strict';
// A phone that scans into the sale bill as soon as the desktop asks: for an armed token,
// "open_prodoct_scan" is answered here (before phone_scan_link.js, which still records
// the opening; socket.io keeps only the first answer) with request_id "bill-<token>-<n>",
// and then each armed result is sent as "prodoct_scan_result". A result without a
// request_id gets the one just opened.
//   POST /api/test/scanbill/arm {token, results: [{barcode, request_id?}]}
//   POST /api/test/scanbill/reset {token}

module.exports = function scanIntoBill(ctx) {
  const { app, io } = ctx;
  const armed = new Map();

  io.on('connection', (socket) => {
    const auth = socket.handshake.auth || {};
    const token = typeof auth.token === 'string' ? auth.token : '';
    socket.prependListener('open_prodoct_scan', (payload, ack) => {
      const scope = armed.get(token);
      if (!scope || typeof ack !== 'function') return;
      scope.opened += 1;
      const requestId = `bill-${token}-${scope.opened}`;
      ack({ status: true, request_id: requestId, message: 'Scanner opened on the phone' });
      // After the answer has reached the desktop, as a phone's scans would.
      setTimeout(() => {
        for (const result of scope.results) {
          socket.emit('prodoct_scan_result', { request_id: requestId, ...result });
        }
      }, 100);
    });
  });

  const needToken = (req, res) => {
    const token = req.body && req.body.token;
    if (typeof token !== 'string' || token === '') {
      res.status(400).json({ status: false, message: 'token required' });
      return null;
    }
    return token;
  };

  app.post('/api/test/scanbill/arm', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    const results = Array.isArray(req.body.results) ? req.body.results : [];
    armed.set(token, { opened: 0, results });
    res.json({ status: true });
  });

  app.post('/api/test/scanbill/reset', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    armed.delete(token);
    res.json({ status: true });
  });
};

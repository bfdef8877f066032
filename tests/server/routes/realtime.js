'use strict';
// Realtime side of the test server. It records the token of every connection and the
// test events it receives, echoes and acknowledges them, and lets a test make it emit
// (with or without asking for an ack), drop clients or report what it saw, below
// /api/test/socket/. Tests run side by side on one server, so each test uses its own
// token and every control names the token it is about.
//
// Events whose names start with "test_" are the test's own:
//   test_echo   sent back to the client as test_echo with the same arguments
//   test_hold   recorded, never acknowledged
//   any other   recorded; acknowledged with ("ok", {event, args}) when asked
// A connection whose token starts with "refuse" is turned away with the error
// "not authorised" and the data {reason: "token"}. A server started with
// --refuse-first N turns away the first N connections of every token the same way, as
// a server whose auth is not ready yet after a restart.

const KEEP = 2000; // entries kept per list

module.exports = function realtime(ctx) {
  const { app, io } = ctx;
  const seen = { connections: [], disconnects: [], events: [], acks: [] };
  ctx.state.socket = seen;

  const record = (list, entry) => {
    list.push({ at: Date.now(), ...entry });
    if (list.length > KEEP) list.splice(0, list.length - KEEP);
  };
  const tokenOf = (socket) => {
    const auth = socket.handshake.auth || {};
    return typeof auth.token === 'string' ? auth.token : null;
  };
  const socketsOf = (token) => [...io.of('/').sockets.values()].filter((s) => tokenOf(s) === token);

  const attempts = new Map(); // token -> connections tried since the start
  io.use((socket, next) => {
    const token = tokenOf(socket);
    const refuseFirst = Number(ctx.options.refuseFirst) || 0;
    let notReady = false;
    if (refuseFirst > 0) {
      const tried = (attempts.get(token) || 0) + 1;
      attempts.set(token, tried);
      notReady = tried <= refuseFirst;
    }
    if (notReady || (token !== null && token.startsWith('refuse'))) {
      record(seen.connections, { token, refused: true, auth: socket.handshake.auth });
      const err = new Error('not authorised');
      err.data = { reason: 'token' };
      next(err);
      return;
    }
    next();
  });

  io.on('connection', (socket) => {
    const token = tokenOf(socket);
    record(seen.connections, { sid: socket.id, token, refused: false, auth: socket.handshake.auth });
    socket.on('disconnect', (reason) => record(seen.disconnects, { sid: socket.id, token, reason }));
    socket.onAny((event, ...args) => {
      if (typeof event !== 'string' || !event.startsWith('test_')) return;
      const ack = args.length > 0 && typeof args[args.length - 1] === 'function' ? args.pop() : null;
      record(seen.events, { sid: socket.id, token, event, args, ack: ack !== null });
      if (event === 'test_echo') socket.emit('test_echo', ...args);
      if (ack && event !== 'test_hold') ack('ok', { event, args });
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

  // What the server saw of one token, and how many of its sockets are connected now.
  app.get('/api/test/socket/seen', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    const mine = (list) => list.filter((e) => e.token === token);
    res.json({
      status: true,
      connected: socketsOf(token).length,
      connections: mine(seen.connections),
      disconnects: mine(seen.disconnects),
      events: mine(seen.events),
      acks: mine(seen.acks),
    });
  });

  // {token, event, args: [...], ack: bool, timeout: ms, repeat: n}: the server emits to
  // the token's sockets; with ack, the client's answers are recorded under acks. With
  // repeat (up to 20,000), n emits in one go, each with its index after the args: a burst.
  app.post('/api/test/socket/emit', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    const { event, ack } = req.body;
    const args = Array.isArray(req.body.args) ? req.body.args : [];
    const timeout = Number(req.body.timeout) > 0 ? Number(req.body.timeout) : 5000;
    const repeat = Number.isInteger(req.body.repeat) ? Math.min(Math.max(req.body.repeat, 1), 20000) : 0;
    const targets = socketsOf(token);
    for (const socket of targets) {
      if (repeat > 0) {
        for (let i = 0; i < repeat; ++i) socket.emit(event, ...args, i);
      } else if (ack) {
        socket.timeout(timeout).emit(event, ...args, (err, ...reply) => {
          record(seen.acks, { sid: socket.id, token, event, error: err ? err.message : null, reply });
        });
      } else {
        socket.emit(event, ...args);
      }
    }
    res.json({ status: true, sent: targets.length });
  });

  // {token, mode}: "transport" closes the underlying connection (the client should
  // come back by itself); "server" sends the client away from the namespace.
  app.post('/api/test/socket/drop', (req, res) => {
    const token = needToken(req, res);
    if (token === null) return;
    const targets = socketsOf(token);
    for (const socket of targets) {
      if (req.body.mode === 'server') socket.disconnect(true);
      else socket.conn.close();
    }
    res.json({ status: true, dropped: targets.length });
  });
};

'use strict';
// Test-only endpoints for the HTTP gateway, below /api/test/gateway/:
//
//   ANY echo[/anything]        200 with what arrived: method, url, path, query, headers,
//                              JSON body, raw body text and multipart parts
//                              (lean=1: no url and raw texts).
//   ANY reply/:status/:kind    answers with the status and a body of the kind:
//     json   the query's `body` text as application/json ({} when absent)
//     text   the query's `body` text as text/plain
//     html   a small HTML error page
//     empty  no body at all
//     drop   closes the connection without a reply
//     silent never answers (the connection closes by itself after 10 s)
//   Extra query keys on reply: `delay` (ms before answering), `header` ("Name: value",
//   may repeat), `location` (a Location header) and, with json, `pad` (N: the body, an
//   object, gets a last key "rows" with N objects {n, otp}, for replies too long to log
//   whole).
//   GET seen?marker=X          {count}: how many requests carried marker=X in their query.

const { readRaw, parseMultipart } = require('../multipart');

module.exports = function gatewayTest(ctx) {
  const seen = new Map();
  ctx.state.gatewaySeen = seen;

  ctx.app.use('/api/test/gateway', (req, _res, next) => {
    const marker = req.query.marker;
    if (typeof marker === 'string' && req.path !== '/seen') seen.set(marker, (seen.get(marker) || 0) + 1);
    next();
  });

  ctx.app.get('/api/test/gateway/seen', (req, res) => {
    res.json({ status: true, count: seen.get(String(req.query.marker)) || 0 });
  });

  ctx.app.all(/^\/api\/test\/gateway\/echo(\/.*)?$/, async (req, res) => {
    const raw = await readRaw(req);
    const multipart = parseMultipart(req.headers['content-type'], raw);
    res.json({
      status: true,
      method: req.method,
      url: req.query.lean ? null : req.originalUrl,
      path: req.path,
      query: req.query,
      headers: req.headers,
      body: multipart ? null : (req.body === undefined ? null : req.body),
      // lean=1 leaves out the texts that repeat the request (url, raw), for tests
      // that read what the client logged.
      raw: multipart || req.query.lean ? null : raw.toString('utf8'),
      boundary: multipart ? multipart.boundary : null,
      parts: multipart ? multipart.parts : null,
    });
  });

  ctx.app.all('/api/test/gateway/reply/:status/:kind', async (req, res) => {
    await readRaw(req);
    const status = Number(req.params.status);
    const { kind } = req.params;
    if (kind === 'drop') {
      req.socket.destroy();
      return;
    }
    if (kind === 'silent') {
      const timer = setTimeout(() => req.socket.destroy(), 10000);
      timer.unref();
      req.socket.on('close', () => clearTimeout(timer));
      return;
    }
    const answer = () => {
      const headers = [].concat(req.query.header || []);
      for (const line of headers) {
        const colon = String(line).indexOf(':');
        if (colon > 0) res.set(String(line).slice(0, colon).trim(), String(line).slice(colon + 1).trim());
      }
      if (req.query.location) res.set('Location', String(req.query.location));
      res.status(status);
      let body = req.query.body === undefined ? undefined : String(req.query.body);
      const pad = Number(req.query.pad || 0);
      if (kind === 'json' && pad > 0) {
        const padded = JSON.parse(body === undefined ? '{}' : body);
        padded.rows = Array.from({ length: Math.min(pad, 1000000) }, (_, n) => ({ n, otp: `PAD-OTP-${n}` }));
        body = JSON.stringify(padded);
      }
      if (kind === 'json') res.type('application/json').send(body === undefined ? '{}' : body);
      else if (kind === 'text') res.type('text/plain').send(body || '');
      else if (kind === 'html') res.type('text/html').send('<html><body><h1>Internal Server Error</h1></body></html>');
      else if (kind === 'empty') res.end();
      else res.status(400).json({ status: false, message: `Unknown kind ${kind}` });
    };
    const delay = Number(req.query.delay || 0);
    if (delay > 0) setTimeout(answer, Math.min(delay, 10000));
    else answer();
  });
};

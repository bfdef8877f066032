'use strict';
// The product form's server side: the item-code events over the realtime connection, a
// web image search whose hits point back at this server, the pictures it hands out, the
// stored product pictures and the tax slabs.
//
// Realtime (per sign-in token of the socket):
//   "sku:check" {sku, stock_id?}  ack {available}: a code is taken when TAKEN holds it
//                                  for another stock id (a row's own code is free)
//   "sku:generate" {}             ack {status: true, sku: "40" + a running number}
// Test-only endpoints below /api/test/product-form/:
//   POST mode {token, check?, generate?}  "ok" (default), "drop" (no acknowledgement);
//        generate also "null" (status true, sku " null "); check also "hold" (answers
//        wait for a release)
//   POST release {token, sku}  answers the held checks of that code -> {released: n}
//   GET  seen?token=T   {checks: [payload...], generates: n, searches: [query...]}
//   POST reset {token}  forgets that token's modes, what it was seen asking, its held
//        checks and its flaky searches (a test run again in one server starts afresh)
//   GET  pictures/:name  a PNG; names starting "not-a-picture" are text, "huge" is a
//        9 MiB body, "missing" is 404
// Web image search: POST /api/kel/search for tokens starting "product-form" and the demo
// token (other tokens fall through to the catalogue route). A query holding "file"
// answers addresses the app must refuse, "nothing" no hits, "slow" answers after 600 ms,
// "flaky" fails after 800 ms the first time a token asks for that query and answers at
// once after that.
// Stored pictures: GET /uploads/product/:name (a PNG, counted per name;
// /api/test/product-form/upload-hits?name=).

const path = require('path');
const fs = require('fs');

const TAKEN = new Map([['8901234567890', '101'], ['555', '900']]);

module.exports = function productForm(ctx) {
  const { app, io } = ctx;
  const png = () => fs.readFileSync(path.join(ctx.fixturesDir, 'images', 'avatar.png'));
  const modes = new Map();
  const seen = new Map();
  const uploadHits = new Map();
  const held = [];
  const flakyAsked = new Set();
  let generated = 0;
  const seenOf = (token) => {
    if (!seen.has(token)) seen.set(token, { checks: [], generates: 0, searches: [] });
    return seen.get(token);
  };
  const tokenOf = (socket) => {
    const auth = socket.handshake.auth || {};
    return typeof auth.token === 'string' ? auth.token : '';
  };
  const modeOf = (token, kind) => (modes.get(token) || {})[kind] || 'ok';

  io.on('connection', (socket) => {
    socket.on('sku:check', (payload, ack) => {
      const token = tokenOf(socket);
      seenOf(token).checks.push(payload);
      if (typeof ack !== 'function' || modeOf(token, 'check') === 'drop') return;
      const sku = payload && typeof payload.sku === 'string' ? payload.sku : '';
      const owner = TAKEN.get(sku);
      const own = payload && payload.stock_id !== undefined ? String(payload.stock_id) : null;
      const answer = () => ack({ available: owner === undefined || owner === own });
      if (modeOf(token, 'check') === 'hold') held.push({ token, sku, answer });
      else answer();
    });
    socket.on('sku:generate', (_payload, ack) => {
      const token = tokenOf(socket);
      seenOf(token).generates += 1;
      const mode = modeOf(token, 'generate');
      if (typeof ack !== 'function' || mode === 'drop') return;
      if (mode === 'null') {
        ack({ status: true, sku: ' null ' });
        return;
      }
      generated += 1;
      ack({ status: true, sku: `40${String(generated).padStart(6, '0')}` });
    });
  });

  app.post('/api/test/product-form/mode', (req, res) => {
    const { token, check, generate } = req.body || {};
    if (typeof token !== 'string' || token === '') {
      res.status(400).json({ status: false, message: 'token required' });
      return;
    }
    modes.set(token, { check: check || 'ok', generate: generate || 'ok' });
    res.json({ status: true });
  });

  app.post('/api/test/product-form/release', (req, res) => {
    const { token, sku } = req.body || {};
    let released = 0;
    for (let i = 0; i < held.length; ) {
      if (held[i].token === token && held[i].sku === sku) {
        held.splice(i, 1)[0].answer();
        released += 1;
      } else {
        i += 1;
      }
    }
    res.json({ status: true, released });
  });

  app.post('/api/test/product-form/reset', (req, res) => {
    const { token } = req.body || {};
    if (typeof token !== 'string' || token === '') {
      res.status(400).json({ status: false, message: 'token required' });
      return;
    }
    modes.delete(token);
    seen.delete(token);
    for (let i = held.length - 1; i >= 0; i -= 1) {
      if (held[i].token === token) held.splice(i, 1);
    }
    for (const key of [...flakyAsked]) {
      if (key.startsWith(`${token}|`)) flakyAsked.delete(key);
    }
    res.json({ status: true });
  });

  app.get('/api/test/product-form/seen', (req, res) => {
    res.json({ status: true, ...seenOf(String(req.query.token || '')) });
  });

  app.get('/api/test/product-form/pictures/:name', (req, res) => {
    const name = req.params.name;
    if (name.startsWith('missing')) {
      res.status(404).type('text/plain').send('Not found');
    } else if (name.startsWith('not-a-picture')) {
      res.type('image/jpeg').send('this is not a picture');
    } else if (name.startsWith('huge')) {
      res.type('image/jpeg').send(Buffer.alloc(9 * 1024 * 1024, 0x41));
    } else {
      res.type('image/png').send(png());
    }
  });

  app.post('/api/kel/search', (req, res, next) => {
    const authorization = req.get('authorization') || '';
    const token = authorization.replace(/^Bearer /, '');
    if (!token.startsWith('product-form') && token !== 'demo-token') {
      next();
      return;
    }
    const query = String((req.body || {}).query || '');
    seenOf(token).searches.push(query);
    const base = `${req.protocol}://${req.get('host')}/api/test/product-form/pictures/`;
    const slug = query.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '') || 'item';
    const hit = (imageUrl, thumbnail, n) => ({
      title: `${query} ${n}`,
      description: null,
      image_url: imageUrl,
      thumbnail,
      source: 'test server',
      link: null,
      width: 64,
      height: 64,
    });
    let data;
    const flakyKey = `${token}|${query.toLowerCase()}`;
    if (query.toLowerCase().includes('flaky') && !flakyAsked.has(flakyKey)) {
      flakyAsked.add(flakyKey);
      setTimeout(() => res.json({ success: false, message: 'Search is busy' }), 800);
      return;
    }
    if (query.includes('nothing')) {
      data = [];
    } else if (query.includes('file')) {
      data = [
        hit('file:///etc/hostname', null, 1),
        hit('qrc:/assets/app_icon.png', null, 2),
        hit(`${base}not-a-picture-${slug}.jpg`, null, 3),
      ];
    } else {
      // The first hit has only a thumbnail, as web results often do.
      data = [hit(null, `${base}${slug}-1.png`, 1)];
      for (let n = 2; n <= 6; n += 1) data.push(hit(`${base}${slug}-${n}.png`, `${base}${slug}-${n}-t.png`, n));
    }
    const answer = () => res.json({ success: true, total: data.length, data });
    if (query.includes('slow')) setTimeout(answer, 600);
    else answer();
  });

  app.get('/uploads/product/:name', (req, res) => {
    const name = req.params.name;
    uploadHits.set(name, (uploadHits.get(name) || 0) + 1);
    if (name.startsWith('missing')) {
      res.status(404).type('text/plain').send('Not found');
      return;
    }
    res.type('image/png').send(png());
  });

  app.get('/api/test/product-form/upload-hits', (req, res) => {
    res.json({ status: true, hits: uploadHits.get(String(req.query.name || '')) || 0 });
  });

  app.get('/api/common/gst_slabs', (_req, res) => ctx.sendFixture(res, 'references/gst_slabs.json'));
};

'use strict';
// The purchase bill tests' look at what bills/save carries: for an authorization whose token
// starts with "purchase-bill" it reads the multipart body, records every file part (name,
// filename, content type, size and the SHA-256 of its bytes) with the fields, and hands the
// same body on to the shared save route (bill_save.js), which answers and keeps the bill.
//
// Test-only endpoints below /api/test/purchasebill/:
//   GET  seen?token=T   {requests: [{fields: {name: value}, files: [{name, filename,
//                        contentType, size, sha256}]}]}
//   POST reset {token}

const crypto = require('crypto');
const { readRaw, parseMultipart } = require('../multipart');

// The raw bytes of each file part, by part name (the shared reader hands text back).
function fileBytes(contentType, raw) {
  const match = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType || '');
  const out = {};
  if (!match) return out;
  const text = raw.toString('latin1');
  for (const chunk of text.split(`--${match[1] || match[2]}`).slice(1)) {
    if (chunk.startsWith('--')) break;
    const body = chunk.replace(/^\r\n/, '').replace(/\r\n$/, '');
    const split = body.indexOf('\r\n\r\n');
    const name = /\bname="([^"]*)"/.exec(body.slice(0, Math.max(split, 0)));
    if (split < 0 || !name || !/\bfilename="/.test(body.slice(0, split))) continue;
    out[name[1]] = Buffer.from(body.slice(split + 4), 'latin1');
  }
  return out;
}

module.exports = function purchaseBill(ctx) {
  const seen = new Map(); // authorization -> [request]

  ctx.app.post('/api/bills/save', async (req, res, next) => {
    const authorization = req.get('authorization') || '';
    if (!authorization.startsWith('Bearer purchase-bill')) {
      next();
      return;
    }
    const raw = await readRaw(req);
    // The shared route reads the body again from here.
    req.rawBody = raw;
    const multipart = parseMultipart(req.headers['content-type'], raw);
    const bytes = fileBytes(req.headers['content-type'], raw);
    const fields = {};
    const files = [];
    for (const p of multipart ? multipart.parts : []) {
      if (p.filename !== null) {
        const own = bytes[p.name] || Buffer.alloc(0);
        files.push({ name: p.name, filename: p.filename, contentType: p.contentType, size: own.length,
          sha256: crypto.createHash('sha256').update(own).digest('hex') });
      } else {
        fields[p.name] = p.value;
      }
    }
    if (!seen.has(authorization)) seen.set(authorization, []);
    seen.get(authorization).push({ fields, files });
    next();
  });

  ctx.app.get('/api/test/purchasebill/seen', (req, res) => {
    res.json({ status: true, requests: seen.get(`Bearer ${req.query.token}`) || [] });
  });

  ctx.app.post('/api/test/purchasebill/reset', (req, res) => {
    seen.delete(`Bearer ${(req.body || {}).token}`);
    res.json({ status: true });
  });
};

'use strict';
// Saving and loading one bill: POST bills/save (multipart) and GET bills/getbill/:id, and
// the change notice the saving device sends over the socket. Everything is kept per
// authorization header.
//
// bills/save keeps the bill (its id counts up from 90001 per token) and moves a stock
// ledger per token by the rules of rulebook.js: stock_reduce_qty, removed_items and a
// return's own lines. A save carrying an id, or an order_id that names a kept bill,
// replaces that bill. The answer is {status: true, message, data: id}.
// bills/getbill/:id answers a kept bill with one bill_items row per batch (else per line);
// an id this route never kept goes on to later routes.
//
// Socket: "join_business" {businessid} puts the socket in the business's room; a
// "pos_update" notice puts its sender there too, is recorded, acknowledged, and sent on
// as "pos_update" to the other sockets of its businessid. A notice that names a fixture
// business by its record id is recorded and refused (acknowledged with status false).
//
// Test-only endpoints below /api/test/billsave/:
//   POST script {token, route: "save"|"getbill", body?, status?, kind?, delay?, times?}
//   GET  seen?token=T&route=save    {requests: [{fields: {name: value}, order: [names], files}]}
//   GET  stock?token=T              {stock: {stock_id: moved}} (negative: out)
//   GET  notices?businessid=B       {notices: [...]}, oldest first
//   POST reset {token}

const { readRaw, parseMultipart } = require('../multipart');
const recordIdOnly = require('../businessKeys');
const rulebook = require('../rulebook');

module.exports = function billSave(ctx) {
  const scopes = new Map();
  const notices = new Map(); // businessid -> [notice]
  ctx.state.billSave = scopes;
  const scopeOf = (authorization) => {
    const key = authorization || '';
    if (!scopes.has(key)) {
      scopes.set(key, { scripts: new Map(), seen: new Map(), stock: {}, bills: new Map(), held: new Map(),
        nextId: 90001 });
    }
    return scopes.get(key);
  };
  const takeScript = (scope, route) => {
    const queue = scope.scripts.get(route) || [];
    const script = queue.length ? queue[0] : null;
    if (script && script.times !== 0) {
      script.times -= 1;
      if (script.times <= 0) queue.shift();
    }
    return script;
  };
  const answerScript = (res, script, fallback) => {
    const send = () => {
      if (script.kind === 'empty') res.status(script.status).end();
      else if (script.body !== null) res.status(script.status).json(script.body);
      else fallback();
    };
    if (script.delay > 0) setTimeout(send, script.delay);
    else send();
  };

  const parseJson = (text, fallback) => {
    try {
      const value = JSON.parse(text);
      return value === null || value === undefined ? fallback : value;
    } catch (_e) {
      return fallback;
    }
  };

  const money = (paise) => (paise / 100).toFixed(2);
  // The kept bill as the single-bill reply carries it: rates and amounts kept at paise, a
  // line's amounts charged from the rate as sent and carried on each of its rows.
  const billOf = (id, fields, products) => {
    const items = [];
    let taxable = 0;
    let tax = 0;
    for (const line of products) {
      const figures = rulebook.lineFigures(line);
      taxable += figures.value;
      tax += figures.tax;
      const base = {
        bill_id: id,
        stock_id: line.stock_id,
        unit_id: line.unit_id === undefined ? null : line.unit_id,
        product_name: line.product_name,
        hsn_code: line.hsn,
        gst_pct: line.gst_pct,
        gst_amount: money(figures.tax),
        total_amount: money(figures.total),
      };
      if (Array.isArray(line.batch) && line.batch.length) {
        for (const b of line.batch) {
          items.push({ ...base, id: items.length + 1, qty: b.qty, rate: money(rulebook.paiseOf(b.price)),
            batch_id: b.batch_id, batch_number: b.batch_number, unit_short_name: b.unit });
        }
      } else {
        items.push({ ...base, id: items.length + 1, qty: Number(line.quantity), rate: money(figures.rate) });
      }
    }
    const charges = [];
    for (let i = 0; fields[`extra_charges[${i}][charge_name]`] !== undefined; i += 1) {
      const amount = fields[`extra_charges[${i}][amount]`];
      const pct = fields[`extra_charges[${i}][gst_pct]`];
      charges.push({
        charge_name: fields[`extra_charges[${i}][charge_name]`],
        amount,
        gst_pct: pct,
        gst_amount: Math.round(Number(amount) * Number(pct)) / 100,
      });
    }
    return {
      id,
      bill_type: Number(fields.bill_type),
      party_id: fields.party_id === undefined ? null : Number(fields.party_id),
      party_name: fields.party_name || null,
      contact_number: fields.party_mobileno || null,
      total_amount: fields.total_amount === undefined ? null : Number(fields.total_amount),
      is_gst: Number(fields.is_gst || 1),
      gst_type: fields.gst_type === 'igst' ? 'igst' : 'cgst_sgst',
      subtotal: money(taxable),
      gst_amount: money(tax),
      cgst: fields.gst_type === 'igst' ? '0.00' : money(Math.floor(tax / 2)),
      sgst: fields.gst_type === 'igst' ? '0.00' : money(tax - Math.floor(tax / 2)),
      igst: fields.gst_type === 'igst' ? money(tax) : '0.00',
      discount_value: fields.discount_value || '0',
      discount_type: fields.discount_type || null,
      roundoff_type: fields.roundoff_type || null,
      roundoff_amount: fields.roundoff_amount || null,
      ref_bill_id: fields.ref_bill_id ? Number(fields.ref_bill_id) : null,
      extra_charges: charges,
      bill_items: items,
      payments: [],
    };
  };

  ctx.app.post('/api/bills/save', async (req, res) => {
    const scope = scopeOf(req.get('authorization'));
    const raw = await readRaw(req);
    const multipart = parseMultipart(req.headers['content-type'], raw);
    const parts = multipart ? multipart.parts : [];
    const fields = {};
    const order = [];
    const files = [];
    for (const p of parts) {
      if (p.filename) {
        files.push({ name: p.name, filename: p.filename, size: p.size });
      } else {
        fields[p.name] = p.value;
        order.push(p.name);
      }
    }
    if (!scope.seen.has('save')) scope.seen.set('save', []);
    scope.seen.get('save').push({ fields, order, files });

    const script = takeScript(scope, 'save');
    const keep = () => {
      const products = parseJson(fields.products || '[]', []);
      const removed = parseJson(fields.removed_items || '[]', []);
      const replaced = rulebook.replacedBill(fields, (key) => scope.bills.get(key));
      const id = fields.id ? Number(fields.id) : replaced ? replaced.id : scope.nextId++;
      const { moves, held } = rulebook.stockMoves({ billType: fields.bill_type, products, removed,
        heldBefore: scope.held.get(String(id)) });
      for (const [key, change] of Object.entries(moves)) {
        scope.stock[key] = Math.round(((scope.stock[key] || 0) + change) * 1000) / 1000;
      }
      scope.held.set(String(id), held);
      scope.bills.set(String(id), billOf(id, fields, products));
      res.json({ status: true, message: 'Bill saved', data: id });
    };
    if (script) answerScript(res, script, keep);
    else keep();
  });

  ctx.app.get('/api/bills/getbill/:id', (req, res, next) => {
    const scope = scopeOf(req.get('authorization'));
    const bill = scope.bills.get(String(req.params.id));
    const queue = scope.scripts.get('getbill') || [];
    if (!bill && !queue.length) {
      next();
      return;
    }
    const script = takeScript(scope, 'getbill');
    const kept = () => res.json({ status: true, message: 'Bill', data: { bill } });
    if (script) answerScript(res, script, kept);
    else kept();
  });

  ctx.io.on('connection', (socket) => {
    socket.on('join_business', (data, ack) => {
      const id = data && data.businessid !== undefined ? String(data.businessid) : '';
      socket.join(`business:${id}`);
      if (typeof ack === 'function') ack('ok');
    });
    socket.on('pos_update', (notice, ack) => {
      // The kitchen-status notice names its business as business_id.
      let id = '';
      if (notice && notice.businessid !== undefined && notice.businessid !== null) id = String(notice.businessid);
      else if (notice && notice.business_id !== undefined && notice.business_id !== null) id = String(notice.business_id);
      if (!notices.has(id)) notices.set(id, []);
      notices.get(id).push(notice);
      // Devices hear their business by business_id: one named by its record id reaches none.
      if (recordIdOnly(ctx.fixturesDir, id)) {
        if (typeof ack === 'function') ack({ status: false, message: 'Business not found' });
        return;
      }
      socket.join(`business:${id}`);
      socket.to(`business:${id}`).emit('pos_update', notice);
      if (typeof ack === 'function') ack('ok');
    });
  });

  ctx.app.post('/api/test/billsave/script', (req, res) => {
    const { token, route, body, status, kind, delay, times } = req.body || {};
    if (typeof token !== 'string' || (route !== 'save' && route !== 'getbill')) {
      res.status(400).json({ status: false, message: 'token and a known route required' });
      return;
    }
    const scope = scopeOf(`Bearer ${token}`);
    if (!scope.scripts.has(route)) scope.scripts.set(route, []);
    scope.scripts.get(route).push({
      body: body === undefined ? null : body,
      status: Number.isInteger(status) ? status : 200,
      kind: kind === 'empty' ? 'empty' : 'json',
      delay: Number.isInteger(delay) && delay > 0 ? Math.min(delay, 10000) : 0,
      times: Number.isInteger(times) && times >= 0 ? times : 1,
    });
    res.json({ status: true });
  });

  ctx.app.get('/api/test/billsave/seen', (req, res) => {
    const scope = scopeOf(`Bearer ${req.query.token}`);
    res.json({ status: true, requests: scope.seen.get(String(req.query.route)) || [] });
  });

  ctx.app.get('/api/test/billsave/stock', (req, res) => {
    res.json({ status: true, stock: scopeOf(`Bearer ${req.query.token}`).stock });
  });

  ctx.app.get('/api/test/billsave/notices', (req, res) => {
    res.json({ status: true, notices: notices.get(String(req.query.businessid)) || [] });
  });

  ctx.app.post('/api/test/billsave/reset', (req, res) => {
    scopes.delete(`Bearer ${(req.body || {}).token}`);
    res.json({ status: true });
  });
};

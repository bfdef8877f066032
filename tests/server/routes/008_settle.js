'use strict';
// Settling bills of business 4501, kept per authorization header:
//
//   GET  bills/pending-settlement?page&business_id=4501   two bills a page, three pages:
//        page 1: 4501 (invoice INV42, table T1, 500 / paid 200 / due 300, PARTIAL) and
//                4502 (no invoice id, ORD-4502, due 150, no status)
//        page 2: 4503 (paid, nothing due) and 4504 (due 80, DUE)
//        page 3: 4505 (due 60)
//        A settled bill leaves the list. {delayMs} of the script holds every answer back.
//   PUT  bills/settle/:orderId      recorded; the bill is settled and the answer carries
//        data.received_amount (the sum of the payments); ORD-FAIL is refused; an order id
//        ending in -QUIET is settled with neither message nor data.
//   POST bills/payment/settle       multipart, recorded; walk-in bills 4521.. are settled.
//   GET  bills?business_id=4501     the bill list: the walk-in bills below, settled ones
//        with nothing due.
//   GET  bills/getbill/ORD-45xx     the receipt fixture's bill as that bill, its bill_type.
// The "settlement_done" notice the app sends afterwards is relayed to the business's
// room by bill_save.js, as every "pos_update" is.
//
// Test-only endpoints below /api/test/settle/:
//   GET  seen?token=T   {pending: [page asked, ...], settle: [{orderId, body}], walkin: [fields]}
//   POST script {token, delayMs}
//   POST reset {token}

const fs = require('fs');
const path = require('path');
const { readRaw, parseMultipart } = require('../multipart');

const BUSINESS = '4501';
// The restaurant writes' tests settle for a business of their own, whose room nobody else hears.
const SETTLING = new Set([BUSINESS, '4601']);

function pendingBills() {
  const bill = (id, extra) => Object.assign({
    id, order_id: `ORD-${id}`, bussiness_id: 4501, bill_type: 1, invoice_id: null, invoice_prefix: null,
    total_amount: '0.00', paid_amount: '0.00', balance_due_amount: '0.00', payment_status: null,
    status: '1', need_settlement: 1, extra_data: { id: 7, table_name: 'T1', guests: [] },
  }, extra);
  return [
    bill(4501, { invoice_id: 42, invoice_prefix: 'INV', total_amount: '500.00', paid_amount: '200.00',
                 balance_due_amount: '300.00', payment_status: 'PARTIAL' }),
    bill(4502, { total_amount: '150.00', balance_due_amount: '150.00', extra_data: null }),
    bill(4503, { total_amount: '90.00', paid_amount: '90.00', balance_due_amount: '0.00',
                 payment_status: 'PAID' }),
    bill(4504, { total_amount: '80.00', balance_due_amount: '80.00', payment_status: 'DUE' }),
    bill(4505, { total_amount: '60.00', balance_due_amount: '60.00', payment_status: 'due' }),
  ];
}

// The bill list's walk-in bills: 4521 partly paid, 4522 a draft, 4523 a party's bill, 4524 a
// purchase return, 4525 a sale return.
function walkInBills() {
  const bill = (id, extra) => Object.assign({
    id, order_id: `ORD-${id}`, invoice_prefix: 'INV', invoice_id: String(id), bussiness_id: 4501,
    bill_type: 1, status: '1', payment_status: 'partial', invoice_date: '2024-05-01',
    total_amount: '400.00', last_paid_amount: '0.00', balance_due_amount: '150.00',
    party_id: null, party_name: null, contact_number: null, extra_data: null, need_settlement: 1,
    last_payment_mode_id: 1,
  }, extra);
  return [
    bill(4521, {}),
    bill(4522, { status: '2' }),
    bill(4523, { party_id: 77, party_name: 'Green Leaf Traders', need_settlement: 2 }),
    bill(4524, { bill_type: 4 }),
    bill(4525, { bill_type: 2 }),
  ];
}

module.exports = function settle(ctx) {
  const scopes = new Map();
  const scopeOf = (authorization) => {
    const key = authorization || '';
    if (!scopes.has(key)) {
      scopes.set(key, { settled: new Set(), pending: [], settle: [], walkin: [], delayMs: 0 });
    }
    return scopes.get(key);
  };
  const later = (scope, fn) => (scope.delayMs > 0 ? setTimeout(fn, scope.delayMs) : fn());

  ctx.app.get('/api/bills/pending-settlement', (req, res, next) => {
    if (String(req.query.business_id) !== BUSINESS) {
      next();
      return;
    }
    const scope = scopeOf(req.get('authorization'));
    const page = Math.max(1, parseInt(req.query.page, 10) || 1);
    scope.pending.push(page);
    const all = pendingBills().map((b) => (scope.settled.has(b.order_id)
      ? Object.assign(b, { balance_due_amount: '0.00', paid_amount: b.total_amount, payment_status: 'PAID' })
      : b));
    const limit = 2;
    later(scope, () => res.json({
      status: true,
      message: 'Pending settlements',
      data: { bills: all.slice((page - 1) * limit, page * limit), page, limit, total: all.length,
              totalPages: Math.ceil(all.length / limit) },
    }));
  });

  ctx.app.put('/api/bills/settle/:orderId', (req, res, next) => {
    const body = req.body || {};
    if (!SETTLING.has(String(body.business_id))) {
      next();
      return;
    }
    const scope = scopeOf(req.get('authorization'));
    scope.settle.push({ orderId: req.params.orderId, body });
    if (req.params.orderId === 'ORD-FAIL') {
      res.json({ status: false, message: 'Bill already settled' });
      return;
    }
    scope.settled.add(req.params.orderId);
    if (req.params.orderId.endsWith('-QUIET')) {
      res.json({ status: true });
      return;
    }
    const received = (body.payments || []).reduce((sum, p) => sum + Number(p.amount || 0), 0);
    res.json({ status: true, message: 'Amount settled successfully',
               data: { received_amount: received.toFixed(2) } });
  });

  ctx.app.post('/api/bills/payment/settle', async (req, res, next) => {
    const raw = await readRaw(req);
    const multipart = parseMultipart(req.headers['content-type'], raw);
    const fields = {};
    for (const p of (multipart ? multipart.parts : [])) {
      if (!p.filename) fields[p.name] = p.value;
    }
    if (!SETTLING.has(fields.business_id)) {
      next();
      return;
    }
    const scope = scopeOf(req.get('authorization'));
    scope.walkin.push(fields);
    scope.settled.add(`ORD-${fields.bill_id}`);
    res.json({ status: true, message: 'Payment settled' });
  });

  ctx.app.get('/api/bills', (req, res, next) => {
    if (String(req.query.business_id) !== BUSINESS) {
      next();
      return;
    }
    const scope = scopeOf(req.get('authorization'));
    const bills = walkInBills().map((b) => (scope.settled.has(b.order_id)
      ? Object.assign(b, { balance_due_amount: '0.00', payment_status: 'paid' })
      : b));
    res.json({ status: true, message: 'Bills fetched',
               data: { bills, page: 1, limit: 10, total: bills.length, totalPages: 1 } });
  });

  ctx.app.get('/api/bills/getbill/:id', (req, res, next) => {
    const match = /^ORD-(45\d\d)$/.exec(req.params.id);
    const known = match && walkInBills().find((b) => b.order_id === req.params.id);
    if (!known) {
      next();
      return;
    }
    fs.readFile(path.join(ctx.fixturesDir, 'receipt', 'bill_intra.json'), 'utf8', (err, text) => {
      if (err) {
        res.status(500).json({ status: false, message: 'No fixture' });
        return;
      }
      const reply = JSON.parse(text);
      Object.assign(reply.data.bill, { id: known.id, order_id: known.order_id,
                                       bill_type: known.bill_type, bussiness_id: 4501 });
      res.json(reply);
    });
  });

  const tokenScope = (req, res) => {
    const token = (req.body && req.body.token) || req.query.token;
    if (typeof token !== 'string' || token === '') {
      res.status(400).json({ status: false, message: 'token required' });
      return null;
    }
    return scopeOf(`Bearer ${token}`);
  };

  ctx.app.get('/api/test/settle/seen', (req, res) => {
    const scope = tokenScope(req, res);
    if (scope) res.json({ status: true, pending: scope.pending, settle: scope.settle, walkin: scope.walkin });
  });

  ctx.app.post('/api/test/settle/script', (req, res) => {
    const scope = tokenScope(req, res);
    if (!scope) return;
    const delay = Number(req.body.delayMs);
    scope.delayMs = Number.isInteger(delay) && delay > 0 ? Math.min(delay, 5000) : 0;
    res.json({ status: true });
  });

  ctx.app.post('/api/test/settle/reset', (req, res) => {
    const scope = tokenScope(req, res);
    if (!scope) return;
    scopes.delete(`Bearer ${req.body.token}`);
    res.json({ status: true });
  });
};

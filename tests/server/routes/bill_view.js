'use strict';
// Saved bills of the bill view screen tests, made from the receipt fixture
// tests/fixtures/receipt/bill_intra.json:
//   GET  /api/bills/getbill/4301..4307 (4307: 4301 again, for the failure test alone)
//     4301 as saved          4302 a draft (status "2")      4303 cancelled (status "3")
//     4304 rates 5, 5, 12, 0, 12, no time, flat discount, round off of minus 0.40, net 567.60
//     4305 a walk-in bill    4306 paid by UPI, with a balance due
//   GET  /api/bills/getbill/INV-2024-0412 (the report entries' first bill, by the order id
//     report_entries/sale_entries.json gives it): as 4301 under the id 90412, so a
//     report's bill opens
//   POST /api/bills/payment/add for bills 4301..4399: recorded per authorization (test
//     programs run side by side), answered with success
// Test-only endpoints below /api/test/bill_view/:
//   GET  payments?token=T   {payments}: the bodies of that token's payments, in order
//   POST reset {token}      forgets them (not the failures below, which stay until met)
//   POST fail {id, status?, message?}
//        the next request for that bill fails once: answered with the status (404) and
//        {status: false} with the message when one is given

const fs = require('fs');
const path = require('path');

function rateItem(id, gst, extra) {
  return Object.assign({
    id, product_name: `Item ${id}`, hsn_code: '', qty: '1', rate: '100.00', gst_pct: gst,
    total_amount: (100 + Number(gst)).toFixed(2), unit_name: 'Pieces', unit_short_name: 'pcs',
    batch_id: null, item: [], inovicebatch: [],
  }, extra || {});
}

const shapes = {
  4302: (bill) => { bill.status = '2'; },
  4303: (bill) => { bill.status = '3'; },
  4304: (bill) => {
    bill.invoice_time = null;
    bill.discount_type = 'Flat';
    bill.discount_value = '25';
    bill.roundoff_type = '-';
    bill.roundoff_amount = '-0.40';
    // The net of its rows: 534.00 of lines and 59.00 of charges, less 25.00 and 0.40.
    bill.total_amount = 567.6;
    bill.bill_items = [
      rateItem(11, '5'), rateItem(12, '5'), rateItem(13, '12'), rateItem(14, '0'),
      rateItem(15, '12', {
        batch_id: 9,
        inovicebatch: [{ batch_id: 9, batch_number: 'LOT-9', batch_qty: '1', batch_rate: '100.00',
                         mfg_date: '2024-02-01', expiry_date: null }],
      }),
    ];
  },
  4305: (bill) => { bill.party_name = ''; bill.party_id = 0; bill.contact_number = ''; },
  4306: (bill) => { bill.balance_due_amount = '250.50'; },
};

module.exports = function billView(ctx) {
  const payments = new Map(); // authorization -> [body]
  const paymentsOf = (authorization) => {
    if (!payments.has(authorization)) payments.set(authorization, []);
    return payments.get(authorization);
  };
  const failures = new Map(); // bill id -> {status, body}
  const source = path.join(ctx.fixturesDir, 'receipt', 'bill_intra.json');

  ctx.app.get('/api/bills/getbill/:id', (req, res, next) => {
    const id = req.params.id === 'INV-2024-0412' ? 90412 : Number(req.params.id);
    // 4307 is 4301 again, kept for the failure test so that no other test meets its failure.
    if (!(id >= 4301 && id <= 4307) && id !== 90412) {
      next();
      return;
    }
    if (failures.has(id)) {
      const failure = failures.get(id);
      failures.delete(id);
      res.status(failure.status).json(failure.body);
      return;
    }
    fs.readFile(source, 'utf8', (err, text) => {
      if (err) {
        res.status(500).json({ status: false, message: 'No fixture' });
        return;
      }
      const reply = JSON.parse(text);
      const bill = reply.data.bill;
      bill.id = id;
      if (shapes[id]) shapes[id](bill);
      res.json(reply);
    });
  });

  ctx.app.post('/api/bills/payment/add', (req, res, next) => {
    const shares = (req.body && req.body.payments) || [];
    const billId = shares.length ? Number(shares[0].bill_id) : 0;
    if (!(billId >= 4301 && billId <= 4399)) {
      next();
      return;
    }
    paymentsOf(req.get('authorization') || '').push(req.body);
    res.json({ status: true, message: 'Payment added' });
  });

  ctx.app.get('/api/test/bill_view/payments', (req, res) => {
    res.json({ status: true, payments: paymentsOf(`Bearer ${req.query.token || ''}`) });
  });

  ctx.app.post('/api/test/bill_view/fail', (req, res) => {
    const { id, status, message } = req.body || {};
    const body = { status: false };
    if (typeof message === 'string') body.message = message;
    failures.set(Number(id), { status: Number.isInteger(status) ? status : 404, body });
    res.json({ status: true });
  });

  ctx.app.post('/api/test/bill_view/reset', (req, res) => {
    // Failures stay until met: a test running beside the one that set them may reset.
    payments.delete(`Bearer ${(req.body || {}).token || ''}`);
    res.json({ status: true });
  });
};

'use strict';
// A saved credit note for the bill view tests, made from the receipt fixture
// tests/fixtures/receipt/bill_intra.json:
//   GET /api/bills/getbill/4391   credit note CN-5 (bill type 2) returning bill 4301, whose
//                                 reply (bill_view.js) prints INV-58; the note's reply names
//                                 that bill only by its id, as ref_bill_id.

const fs = require('fs');
const path = require('path');

module.exports = function creditNoteView(ctx) {
  const source = path.join(ctx.fixturesDir, 'receipt', 'bill_intra.json');
  ctx.app.get('/api/bills/getbill/4391', (_req, res) => {
    fs.readFile(source, 'utf8', (err, text) => {
      if (err) {
        res.status(500).json({ status: false, message: 'No fixture' });
        return;
      }
      const reply = JSON.parse(text);
      Object.assign(reply.data.bill, {
        id: 4391, invoice_prefix: 'CN-', invoice_id: '5', order_id: 'ORD-7391', bill_type: 2,
        ref_bill_id: 4301, received_amount: 0, balance_due_amount: 0, payment_status: 'cash',
      });
      res.json(reply);
    });
  });
};

'use strict';
// Saved bills of the bill view's start-up and print tests, made from the receipt fixture
// tests/fixtures/receipt/bill_intra.json:
//   GET /api/bills/getbill/4201..4209   4201-4208 as saved (with a chat user id for the
//                                       party), 4209 cancelled (status "3")
// Test-only endpoints below /api/test/bill_dispatch/:
//   GET  seen?id=ID   {count}: how often that bill was asked for
//   GET  asked        {ids}: every bill id GET bills/getbill/ was asked for, decoded
//   POST reset        forgets the counts

const fs = require('fs');
const path = require('path');

module.exports = function billDispatch(ctx) {
  const seen = new Map();
  const asked = [];
  const source = path.join(ctx.fixturesDir, 'receipt', 'bill_intra.json');

  ctx.app.get('/api/bills/getbill/:id', (req, res, next) => {
    asked.push(req.params.id);
    const id = Number(req.params.id);
    if (!(id >= 4201 && id <= 4209)) {
      next();
      return;
    }
    seen.set(req.params.id, (seen.get(req.params.id) || 0) + 1);
    fs.readFile(source, 'utf8', (err, text) => {
      if (err) {
        res.status(500).json({ status: false, message: 'No fixture' });
        return;
      }
      const reply = JSON.parse(text);
      const bill = reply.data.bill;
      bill.id = id;
      bill.party_user_id = 9001;
      if (id === 4209) bill.status = '3';
      res.json(reply);
    });
  });

  ctx.app.get('/api/test/bill_dispatch/seen', (req, res) => {
    res.json({ status: true, count: seen.get(String(req.query.id)) || 0 });
  });

  ctx.app.get('/api/test/bill_dispatch/asked', (_req, res) => {
    res.json({ status: true, ids: asked });
  });

  ctx.app.post('/api/test/bill_dispatch/reset', (_req, res) => {
    seen.clear();
    asked.length = 0;
    res.json({ status: true });
  });
};

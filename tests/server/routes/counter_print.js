'use strict';
// The saved bill the counter prints: GET /api/bills/getbill/77001 answers the table bill
// of tests/fixtures/receipt/counter_table_bill.json, and so does the id "T4/77 001?#"
// when it arrives as one percent-encoded path segment. Other ids go on to later routes.

const ENCODED_ID = 'T4/77 001?#';

module.exports = function counterPrint(ctx) {
  ctx.app.get('/api/bills/getbill/:id', (req, res, next) => {
    if (req.params.id !== '77001' && req.params.id !== ENCODED_ID) {
      next();
      return;
    }
    ctx.sendFixture(res, 'receipt/counter_table_bill.json');
  });
};

'use strict';
// The saved bill the counter prints: GET /api/bills/getbill/77001 answers the table bill
// of tests/fixtures/receipt/counter_table_bill.json. Other ids go on to later routes.

module.exports = function counterPrint(ctx) {
  ctx.app.get('/api/bills/getbill/:id', (req, res, next) => {
    if (req.params.id !== '77001') {
      next();
      return;
    }
    ctx.sendFixture(res, 'receipt/counter_table_bill.json');
  });
};
